/*
 * Reads one JSON message from a page into a PageRequest. The message's "type" picks a row of
 * kForms, and that row's reader takes the fields its kind needs. Any failure along the way gives
 * nullopt, and WebFrontEnd::message then drops the message without an answer. Only shape and range
 * are judged here; whether a frequency or a mode makes sense is left to translate.
 */
#include "host/network/web_messages.h"

#include <nlohmann/json.hpp>

namespace host::web {

namespace {

using Kind = PageRequest::Kind;
using nlohmann::json;

// Texts the page sends are short: a frequency, a mode, a macro's name.
constexpr size_t kMaxText = 40;
constexpr int kHighestPlace = 8;
constexpr int kHighestChannel = 999;

// The limit counts bytes: 40 pass, 41 do not. The text is stored before it is measured, so after
// false the request must be thrown away, as parse_page_request does.
bool take_text(const json& j, const char* key, PageRequest& r) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  r.text = it->get<std::string>();
  return r.text.size() <= kMaxText;
}

bool take_number(const json& j, const char* key, int low, int high, int& into) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  // Read wide and compared before the narrowing: 4294967297 is refused here, where a cast to int
  // first could make it 1.
  const long long n = it->get<long long>();
  if (n < low || n > high) return false;
  into = static_cast<int>(n);
  return true;
}

bool take_flag(const json& j, PageRequest& r) {
  auto it = j.find("on");
  if (it == j.end() || !it->is_boolean()) return false;
  r.on = it->get<bool>();
  return true;
}

struct Form {
  const char* type;
  Kind kind;
  bool (*take)(const json&, PageRequest&);
};

// clang-format off
const Form kForms[] = {
    {"frequency", Kind::frequency, [](const json& j, PageRequest& r) { return take_text(j, "text", r); }},
    {"step",      Kind::step,      [](const json& j, PageRequest& r) {
       // The range -1 to 1 lets 0 through, so a step of nothing is refused separately.
       return take_number(j, "place", 1, kHighestPlace, r.place) && take_number(j, "by", -1, 1, r.number) &&
              r.number != 0;
     }},
    {"mode",      Kind::mode,      [](const json& j, PageRequest& r) { return take_text(j, "mode", r); }},
    {"vfo",       Kind::vfo,       [](const json& j, PageRequest& r) {
       // translate takes every text but "B" as VFO A, so it relies on this exact check.
       return take_text(j, "vfo", r) && (r.text == "A" || r.text == "B");
     }},
    {"memory",    Kind::memory,    [](const json& j, PageRequest& r) {
       return take_number(j, "channel", 0, kHighestChannel, r.number);
     }},
    {"scan",      Kind::scan,      [](const json& j, PageRequest& r) { return take_flag(j, r); }},
    {"macro",     Kind::macro,     [](const json& j, PageRequest& r) { return take_text(j, "name", r); }},
    {"ptt",       Kind::ptt,       [](const json& j, PageRequest& r) { return take_flag(j, r); }},
    {"heartbeat", Kind::heartbeat, [](const json&, PageRequest&) { return true; }},
    {"macros",    Kind::macros,    [](const json&, PageRequest&) { return true; }},
};
// clang-format on

}  // namespace

std::optional<PageRequest> parse_page_request(std::string_view message) {
  if (message.size() > kMaxMessage) return std::nullopt;
  // With exceptions turned off, text that is no JSON gives a discarded value, which is no object
  // and so leaves by the next line.
  const json j = json::parse(message, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto type = j.find("type");
  if (type == j.end() || !type->is_string()) return std::nullopt;
  for (const Form& f : kForms) {
    if (*type != f.type) continue;
    PageRequest r;
    r.kind = f.kind;
    if (!f.take(j, r)) return std::nullopt;
    return r;
  }
  return std::nullopt;
}

}  // namespace host::web
