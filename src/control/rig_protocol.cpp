// Reading the protocol's lines into requests, and writing their answers.
#include "control/rig_protocol.h"

#include <algorithm>
#include <cctype>

#include "control/rig_rows.h"
#include "radio/radio.h"
#include "state/station.h"

namespace control {

namespace {

// A set is answered once the radio has (CI-V: FB, or FA for a frequency
// outside its bands): a client told RPRT 0 may take the radio as set.
// What the radio refused is not what the display shows either: a get
// waits for the poll that reads the radio again.
int acknowledged(Station& station) {
  switch (acknowledge_command(station)) {
    case Presence::answered: return kOk;
    case Presence::no_reply: return kTimeout;
    case Presence::refused: break;
  }
  texts_need_poll(station);
  return kRefused;
}

// The radio's sends counted when the last set began or was acknowledged.
struct AcknowledgedSends {
  uint32_t sends = 0;
};

const RigCommand* find_command(std::string_view token) {
  if (token.size() == 1) {
    for (const RigCommand& c : rig_commands()) {
      if (c.letter == token[0]) return &c;
    }
    return nullptr;
  }
  if (token.size() < 2 || token[0] != '\\') return nullptr;
  return find_rig_command(token.substr(1));
}

// '+' asks for the extended answer with records ended by line ends; any
// other punctuation mark (';', '|', ',', ':'...) for records ended by that
// mark, but the backslash of the long forms, the '_' of get_info and the
// marks the protocol's own server passes over ('#', '(', ')').
bool is_extended_mark(char c) {
  constexpr std::string_view kNotMarks = "\\_#()";
  return std::ispunct(static_cast<unsigned char>(c)) && kNotMarks.find(c) == std::string_view::npos;
}

// The characters of an HTTP token: a method, a header field's name.
bool is_token(std::string_view text) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
  });
}

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "HTTP/1.1", "HTTP/1.0", "HTTP/2".
bool is_http_version(std::string_view text) {
  constexpr std::string_view kName = "HTTP/";
  if (text.size() <= kName.size()) return false;
  for (size_t i = 0; i < kName.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != kName[i]) return false;
  }
  text.remove_prefix(kName.size());
  const size_t dot = text.find('.');
  return dot == std::string_view::npos ? is_digits(text)
                                       : is_digits(text.substr(0, dot)) && is_digits(text.substr(dot + 1));
}

}  // namespace

int acknowledge_sends(Station& station) {
  uint32_t& mark = station.part<AcknowledgedSends>().sends;
  if (radio_sends(station) == mark) return kOk;
  const int status = acknowledged(station);
  mark = radio_sends(station);
  return status;
}

bool is_http_line(std::string_view line) {
  const size_t first = line.find(' ');
  const size_t last = line.rfind(' ');
  if (first != std::string_view::npos && last > first + 1 && is_token(line.substr(0, first)) &&
      is_http_version(line.substr(last + 1)))
    return true;
  const size_t colon = line.find(':');
  return colon != std::string_view::npos && is_token(line.substr(0, colon));
}

void parse_line(std::string_view line, std::deque<Request>& into) {
  bool vfo_mode = false;
  parse_line(line, into, vfo_mode);
}

std::optional<bool> vfo_mode_chosen(const Request& r) {
  if (r.command == nullptr || r.command->kind != Kind::session || r.args.size() != 1) return {};
  if (r.args[0] != "0" && r.args[0] != "1") return {};
  return r.args[0] == "1";
}

void parse_line(std::string_view line, std::deque<Request>& into, bool& vfo_mode) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  for (size_t t = 0; t < tokens.size();) {
    std::string_view token = tokens[t++];
    char separator = 0;
    if (is_extended_mark(token[0])) {
      separator = token[0] == '+' ? '\n' : token[0];
      token.remove_prefix(1);
      // "+ f": the mark alone before the command.
      if (token.empty() && t < tokens.size()) token = tokens[t++];
    }
    // Short commands run together ("fmv") are taken one letter at a time;
    // the mark before them is the first one's. A short command that takes
    // arguments takes the rest of its run as the first ("F14250000").
    const bool long_form = !token.empty() && token[0] == '\\';
    do {
      Request r;
      r.separator = separator;
      r.vfo_mode = vfo_mode;
      separator = 0;
      std::string_view rest;
      if (long_form || token.size() < 2) {
        r.command = find_command(token);
      } else {
        r.command = find_command(token.substr(0, 1));
        rest = token.substr(1);
      }
      token = rest;
      if (r.command == nullptr) {
        into.push_back(r);
        return;
      }
      if (r.command->args > 0 && !rest.empty()) {
        r.args.emplace_back(rest);
        token = {};
      }
      const int wanted = r.command->args + (r.vfo_mode && r.command->on_vfo == OnVfo::yes ? 1 : 0);
      while (static_cast<int>(r.args.size()) < wanted && token.empty() && t < tokens.size()) {
        r.args.emplace_back(tokens[t++]);
      }
      if (std::optional<bool> chosen = vfo_mode_chosen(r)) vfo_mode = *chosen;
      into.push_back(std::move(r));
    } while (!token.empty());
  }
}

bool reads_radio(const Request& r) { return r.command != nullptr && r.command->reads == Reads::radio; }

bool is_set(const Request& r) { return r.command != nullptr && r.command->kind == Kind::set; }

bool is_quit(const Request& r) { return r.command != nullptr && r.command->kind == Kind::quit; }

namespace {

// Whether the request's first argument is the VFO it acts on.
bool names_vfo(const Request& r) { return r.vfo_mode && r.command->on_vfo == OnVfo::yes; }

}  // namespace

Reply evaluate(Station& station, const Request& r) {
  Reply reply;
  if (r.command == nullptr) {
    reply.status = kNotAvailable;
    return reply;
  }
  const RigCommand& c = *r.command;
  if (c.kind == Kind::quit) return reply;
  Asked asked{r, r.args};
  if (names_vfo(r) && !asked.args.empty()) {
    asked.vfo = asked.args.front();
    asked.args.erase(asked.args.begin());
  }
  note_vfo_in_use(station);
  if (static_cast<int>(r.args.size()) < c.required_args + (names_vfo(r) ? 1 : 0) ||
      named_vfo(station, asked.vfo) == nullptr) {
    reply.status = kInvalid;
  } else if (c.reads == Reads::radio && !reading_has_frequency(station)) {
    // The radio did not answer the last poll (or its port is gone): what
    // the display showed before is no longer known to be true.
    reply.status = kTimeout;
  } else {
    station.part<AcknowledgedSends>().sends = radio_sends(station);
    reply = c.run(station, asked);
    if (c.kind == Kind::set && reply.status == kOk) reply.status = acknowledge_sends(station);
    if (c.kind == Kind::set && reply.status == kOk) note_set_on_vfo_in_use(station, c);
  }
  return reply;
}

const RigCommand* find_rig_command(std::string_view long_name) {
  for (const RigCommand& c : rig_commands()) {
    if (long_name == c.name) return &c;
  }
  return nullptr;
}

void answer(Station& station, const Request& r, std::string& out) {
  const char sep = r.separator;
  auto report = [&](int status) { out += "RPRT " + std::to_string(status) + "\n"; };
  if (r.command == nullptr || r.command->kind == Kind::quit) {
    report(evaluate(station, r).status);
    return;
  }
  const RigCommand& c = *r.command;
  const Reply reply = evaluate(station, r);
  if (!reply.text.empty()) {
    out += reply.text;
    return;
  }
  if (sep != 0) {
    out += c.name;
    out += ':';
    // In VFO mode the VFO is named first, the one in use ("currVFO") for a
    // command that takes none.
    size_t a = 0;
    if (r.vfo_mode) {
      out += ' ';
      out += names_vfo(r) && !r.args.empty() ? echoed_vfo(r.args[a++]) : "currVFO";
    }
    // A list asked for ("M ? 0") names only the question.
    for (; a < r.args.size(); ++a) {
      out += " " + r.args[a];
      if (r.args[a] == "?") break;
    }
    out += sep;
  }
  out += reply.body;
  if (reply.status != kOk || c.kind != Kind::get) {
    report(reply.status);
    return;
  }
  for (const auto& [label, value] : reply.values) {
    if (sep != 0) {
      out += std::string(label) + ": " + value + sep;
    } else {
      out += value + "\n";
    }
  }
  if (sep != 0) report(kOk);
}

}  // namespace control
