/*
 * Turns a kind of word into a list by walking the table that holds such words. completion_words
 * picks the table by name, and a name it does not know is tried as an option's spelling in
 * option_values. Words go into the caller's vector, and a false return leaves that vector as it
 * was.
 */
#include "host/options/completion.h"

#include <cstring>
#include <string_view>

#include "command/interpreter.h"
#include "lines/line_front_end.h"
#include "host/options/options.h"
#include "radio/modes.h"
#include "state/catalogue.h"

namespace host {

const char* const kCompletionKinds[7] = {"options", "commands", "models", "modes", "ports", "colours", "lines"};

namespace {

void add_option(std::vector<std::string>& words, const HostOption& o) {
  std::string value = o.value != nullptr && !o.value_optional ? "=" : "";
  words.push_back(o.name + value);
  if (o.alias != nullptr) words.push_back(o.alias + value);
}

// An option whose value is one of a few words names them in its
// placeholder ("terse|normal|all"): those are its values.
bool option_values(const std::string& name, std::vector<std::string>& words) {
  // The name must be the main spelling with its dashes. For "--lines" the loop cuts "terse", then
  // "normal", at the bars; "all" has no bar after it and is added below.
  for (const HostOption& o : host_options()) {
    if (name != o.name || o.value == nullptr || std::strchr(o.value, '|') == nullptr) continue;
    std::string_view rest = o.value;
    for (size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
      words.emplace_back(rest.substr(0, bar));
      rest.remove_prefix(bar + 1);
    }
    words.emplace_back(rest);
    return true;
  }
  return false;
}

}  // namespace

bool completion_words(const std::string& kind, std::vector<std::string>& words) {
  if (kind == "options") {
    for (const HostOption& o : host_options()) add_option(words, o);
  } else if (kind == "commands") {
    for (const char* k : command_keywords()) words.push_back(std::string(k) + (std::strchr(k, '=') ? "" : "="));
  } else if (kind == "lines") {
    // This assignment replaces what the vector held, so it has to come before the nested call,
    // which appends.
    words = line_words();
    completion_words("commands", words);
  } else if (kind == "models") {
    for (const RadioModel& m : radio_models) words.push_back(m.name);
  } else if (kind == "modes") {
    for (const ModeEntry& m : mode_table) words.push_back(m.name);
  } else if (kind == "ports") {
    for (const char* p : port_names) words.push_back(p);
  } else if (kind == "colours") {
    for (const char* c : color_names) words.push_back(c);
  } else {
    return option_values(kind, words);
  }
  return true;
}

}  // namespace host
