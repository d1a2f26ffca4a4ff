#include "control/rig_protocol.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "command/interpreter.h"
#include "radio/radio.h"
#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"

namespace control {

namespace {

struct Reply {
  int status = kOk;
  std::vector<std::pair<const char*, std::string>> values;  // label, value
  // The whole answer of a command whose answer has a form of its own (no
  // echo of the command, no "RPRT"); empty for the usual record.
  std::string text = {};
};

// What a command is to the session that asked it.
enum class Kind {
  get,   // answered from what the program knows
  set,   // runs a command of the language: from the main loop only, one per pass
  quit,  // answered, then the session ends
};

// What a get's answer is read from: nothing that must be current, or the
// texts of a status poll, which must be fresh (the get waits for the next
// poll when they are not).
enum class Reads { nothing, radio };

}  // namespace

struct RigCommand {
  char letter;       // short form; 0 for a long form only
  const char* name;  // long form, after the backslash
  Kind kind;
  Reads reads;
  int args;                      // arguments taken
  int required_args;             // of which the client must give
  Reply (*run)(const Request&);  // the answer of a get, what a set runs; none for a quit
};

namespace {

// ---- modes: the protocol's names, the mode table's, and how the status
// poll's mode texts read back

// Hamlib's mode bits, for the state dump.
constexpr unsigned kModeAm = 0x1, kModeCw = 0x2, kModeUsb = 0x4, kModeLsb = 0x8, kModeFm = 0x20;

struct ModeName {
  const char* name;  // protocol and command language alike
  unsigned bit;
  int passband_hz;  // what the radio's normal filter passes
};
// clang-format off
const ModeName kModes[] = {
    {"AM", kModeAm, 6000}, {"FM", kModeFm, 15000}, {"CW", kModeCw, 500},
    {"LSB", kModeLsb, 2400}, {"USB", kModeUsb, 2400},
};
// clang-format on

struct ModeText {
  const char* text;  // as the poll writes it
  const char* name;
  int passband_hz;
};
// clang-format off
const ModeText kModeTexts[] = {
    {"AM  ", "AM", 6000},    {"AMN ", "AM", 2400},   {"FM  ", "FM", 15000},  {"FMN ", "FM", 6000},
    {"CW  ", "CW", 500},     {"CWN ", "CW", 250},    {"LSB ", "LSB", 2400},  {"LSBN", "LSB", 1800},
    {"USB ", "USB", 2400},   {"USBN", "USB", 1800},  {"SSB ", "USB", 2400},  {"FSK ", "RTTY", 500},
    {"RTTY", "RTTY", 500},   {"PKT ", "PKTUSB", 2400},
};
// clang-format on

const ModeName* find_mode_name(std::string_view name) {
  for (const ModeName& m : kModes) {
    if (name.size() == std::strlen(m.name) && strncasecmp(name.data(), m.name, name.size()) == 0) return &m;
  }
  return nullptr;
}

// ---- VFOs

constexpr unsigned kVfoA = 0x1, kVfoB = 0x2, kVfoMem = 0x10000000;

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The VFO as the channel text (and the VFO letter) tell it.
const char* current_vfo() {
  const char* c = radio_state.channel_text;
  if (starts_with(c, "MEMO")) return "MEM";
  if (std::strstr(c, "VFO-B") != nullptr) return "VFOB";
  if (std::strstr(c, "VFO-A") != nullptr) return "VFOA";
  return radio_state.vfo_letter == 'B' ? "VFOB" : "VFOA";
}

// Channel digits held as nibbles, as a decimal number.
int nibbles_value(uint16_t nibbles) {
  int value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((nibbles >> shift) & 0xF) % 10;
  return value;
}

// The memory channel in use: the one the channel text shows, else the last
// one selected.
int current_channel() {
  const char* c = radio_state.channel_text;
  if (starts_with(c, "MEMO")) {
    int value = 0;
    bool any = false;
    for (const char* p = c + 4; *p != '\0'; ++p) {
      if (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        any = true;
      } else if (any) {
        break;
      }
    }
    if (any) return value;
  }
  return nibbles_value(radio_state.memory_channel);
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// ---- answers

void run_command(const std::string& text) { execute_command(text); }

Reply set_freq(const Request& r) {
  std::string text = frequency_command(r.args[0]);
  if (text.empty()) return {kInvalid, {}};
  run_command(text);
  return {};
}

Reply set_mode(const Request& r) {
  const ModeName* m = find_mode_name(r.args[0]);
  if (m == nullptr) return {kInvalid, {}};
  run_command(std::string("MODE=") + m->name);
  return {};
}

Reply set_vfo(const Request& r) {
  const std::string& v = r.args[0];
  auto is = [&](const char* name) { return strcasecmp(v.c_str(), name) == 0; };
  if (is("VFOA") || is("Main")) {
    run_command("VFO=A");
  } else if (is("VFOB") || is("Sub")) {
    run_command("VFO=B");
  } else if (is("MEM")) {
    int channel = current_channel();
    run_command("MEMO=" + std::to_string(channel == 0 ? 1 : channel));
  } else {
    return {kInvalid, {}};
  }
  return {};
}

Reply set_mem(const Request& r) {
  const std::string& c = r.args[0];
  // The language takes a channel the family's memory frame carries (and
  // refuses any other with an error that would end this program).
  if (!all_digits(c) || c.size() > 3 || std::stoi(c) > family_traits(settings.radio_code).highest_channel) {
    return {kInvalid, {}};
  }
  run_command("MEMO=" + std::to_string(std::stoi(c)));
  return {};
}

Reply get_freq(const Request&) {
  long long hz = frequency_of_text(radio_state.freq_text);
  if (hz < 0) return {kTimeout, {}};
  return {kOk, {{"Frequency", std::to_string(hz)}}};
}

Reply get_mode(const Request&) {
  for (const ModeText& m : kModeTexts) {
    if (std::strcmp(radio_state.mode_text, m.text) == 0) {
      return {kOk, {{"Mode", m.name}, {"Passband", std::to_string(m.passband_hz)}}};
    }
  }
  return {kTimeout, {}};
}

Reply get_vfo(const Request&) { return {kOk, {{"VFO", current_vfo()}}}; }
Reply get_mem(const Request&) { return {kOk, {{"Memory#", std::to_string(current_channel())}}}; }
Reply get_ptt(const Request&) { return {kOk, {{"PTT", "0"}}}; }
Reply get_powerstat(const Request&) { return {kOk, {{"Power Status", "1"}}}; }
Reply get_lock_mode(const Request&) { return {kOk, {{"Locked", "0"}}}; }
Reply chk_vfo(const Request& r) { return {kOk, {}, r.separator != 0 ? "ChkVFO: 0\n" : "0\n"}; }
Reply state_dump(const Request& r) { return {kOk, {}, (r.separator != 0 ? "dump_state:\n" : "") + dump_state()}; }

// The commands: a get is one row and its answer, a set one row and what it
// runs.
// clang-format off
const RigCommand kCommands[] = {
    // short, long form,   kind,       reads,          arguments, required, run
    {'F', "set_freq",      Kind::set,  Reads::nothing, 1, 1, &set_freq},
    {'f', "get_freq",      Kind::get,  Reads::radio,   0, 0, &get_freq},
    // The passband is taken and not used: the radios have no filter command.
    {'M', "set_mode",      Kind::set,  Reads::nothing, 2, 1, &set_mode},
    {'m', "get_mode",      Kind::get,  Reads::radio,   0, 0, &get_mode},
    {'V', "set_vfo",       Kind::set,  Reads::nothing, 1, 1, &set_vfo},
    {'v', "get_vfo",       Kind::get,  Reads::radio,   0, 0, &get_vfo},
    {'E', "set_mem",       Kind::set,  Reads::nothing, 1, 1, &set_mem},
    {'e', "get_mem",       Kind::get,  Reads::radio,   0, 0, &get_mem},
    {'t', "get_ptt",       Kind::get,  Reads::nothing, 0, 0, &get_ptt},
    {0,   "chk_vfo",       Kind::get,  Reads::nothing, 0, 0, &chk_vfo},
    {0,   "get_powerstat", Kind::get,  Reads::nothing, 0, 0, &get_powerstat},
    // Asked before a mode is set: a client sets nothing on a locked radio.
    {0,   "get_lock_mode", Kind::get,  Reads::nothing, 0, 0, &get_lock_mode},
    {0,   "dump_state",    Kind::get,  Reads::nothing, 0, 0, &state_dump},
    {'q', "quit",          Kind::quit, Reads::nothing, 0, 0, nullptr},
    {'Q', "quit",          Kind::quit, Reads::nothing, 0, 0, nullptr},
};
// clang-format on

const RigCommand* find_command(std::string_view token) {
  if (token.size() == 1) {
    for (const RigCommand& c : kCommands) {
      if (c.letter == token[0]) return &c;
    }
    return nullptr;
  }
  if (token.size() < 2 || token[0] != '\\') return nullptr;
  token.remove_prefix(1);
  for (const RigCommand& c : kCommands) {
    if (token == c.name) return &c;
  }
  return nullptr;
}

bool is_extended_mark(char c) { return c == '+' || c == ';' || c == '|' || c == ','; }

}  // namespace

void parse_line(std::string_view line, std::deque<Request>& into) {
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
    Request r;
    if (is_extended_mark(token[0])) {
      r.separator = token[0] == '+' ? '\n' : token[0];
      token.remove_prefix(1);
      // "+ f": the mark alone before the command.
      if (token.empty() && t < tokens.size()) token = tokens[t++];
    }
    r.command = find_command(token);
    if (r.command == nullptr) {
      into.push_back(r);
      return;
    }
    for (int a = 0; a < r.command->args && t < tokens.size(); ++a) r.args.emplace_back(tokens[t++]);
    into.push_back(std::move(r));
  }
}

bool reads_radio(const Request& r) { return r.command != nullptr && r.command->reads == Reads::radio; }

bool is_set(const Request& r) { return r.command != nullptr && r.command->kind == Kind::set; }

bool is_quit(const Request& r) { return r.command != nullptr && r.command->kind == Kind::quit; }

void answer(const Request& r, std::string& out) {
  const char sep = r.separator;
  auto report = [&](int status) { out += "RPRT " + std::to_string(status) + "\n"; };
  if (r.command == nullptr) {
    report(kNotAvailable);
    return;
  }
  const RigCommand& c = *r.command;
  if (c.kind == Kind::quit) {
    report(kOk);
    return;
  }
  Reply reply;
  if (static_cast<int>(r.args.size()) < c.required_args) {
    reply.status = kInvalid;
  } else {
    reply = c.run(r);
  }
  if (!reply.text.empty()) {
    out += reply.text;
    return;
  }
  if (sep != 0) {
    out += c.name;
    out += ':';
    for (const std::string& a : r.args) out += " " + a;
    out += sep;
  }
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

std::string frequency_command(std::string_view hz) {
  size_t point = hz.find('.');
  std::string_view whole = hz.substr(0, point);
  if (!all_digits(whole) || whole.size() > 12) return {};
  if (point != std::string_view::npos) {
    // "14250000.000000": a fraction of a hertz is finer than any step.
    std::string_view fraction = hz.substr(point + 1);
    for (char c : fraction) {
      if (c != '0') return {};
    }
  }
  unsigned long long value = std::stoull(std::string(whole));
  if (value < 10 || value % 10 != 0 || value > highest_frequency_hz()) return {};
  char text[32];
  std::snprintf(text, sizeof text, "FREQ=%llu.%03llu.%02llu", value / 1000000, value / 1000 % 1000, value % 1000 / 10);
  return text;
}

long long frequency_of_text(const char* text) {
  // MHz (one to three digits, a leading blank or zero), '.', three kHz
  // digits, '.', then one digit of hundreds of hertz from 100 MHz on, else
  // two digits of hundreds and tens.
  const char* p = text;
  while (*p == ' ') ++p;
  long long mhz = 0, khz = 0, hz = 0;
  int n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++n) mhz = mhz * 10 + (*p - '0');
  if (n == 0 || n > 3 || *p++ != '.') return -1;
  for (n = 0; n < 3; ++n, ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    khz = khz * 10 + (*p - '0');
  }
  if (*p++ != '.') return -1;
  int hz_digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++hz_digits) hz = hz * 10 + (*p - '0');
  if (*p != '\0' && *p != ' ') return -1;
  if (hz_digits == 1) {
    hz *= 100;
  } else if (hz_digits == 2) {
    hz *= 10;
  } else {
    return -1;
  }
  long long total = mhz * 1000000 + khz * 1000 + hz;
  return total > 0 ? total : -1;
}

std::string dump_state() {
  const double low = 10.0;
  const double high = static_cast<double>(highest_frequency_hz());
  unsigned modes = 0;
  for (const ModeName& m : kModes) modes |= m.bit;
  char line[160];
  std::string s;
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    s += line;
  };
  // Protocol version, rig model (the network client's), ITU region.
  s += "1\n2\n0\n";
  // Receive ranges: start, end, modes, power low and high, VFOs, antennas.
  // A receiver with one VFO has no VFO B to offer.
  const unsigned vfos = radio_state.single_vfo_receiver ? kVfoA | kVfoMem : kVfoA | kVfoB | kVfoMem;
  add("%.6f %.6f 0x%x -1 -1 0x%x 0x1\n", low, high, modes, vfos);
  s += "0 0 0 0 0 0 0\n";
  // No transmit ranges: this control never keys the transmitter.
  s += "0 0 0 0 0 0 0\n";
  // Tuning steps: the language's 10 Hz.
  add("0x%x 10\n", modes);
  s += "0 0\n";
  // Filters: the normal passband of each mode.
  for (const ModeName& m : kModes) add("0x%x %d\n", m.bit, m.passband_hz);
  s += "0 0\n";
  // Most RIT, XIT, IF shift; announcements; preamplifiers; attenuators.
  s += "0\n0\n0\n0\n\n\n";
  // Functions and levels to get and set, parameters to get and set: none.
  s += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";
  s += "vfo_ops=0x0\nptt_type=0x0\ntargetable_vfo=0x3\n";
  s += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
  s += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\ntimeout=0\n";
  const RadioModel* model = find_model_by_code(settings.radio_code);
  add("rig_model=2\nrigctld_version=Tovril %s (%s)\n", TOVRIL_VERSION, model != nullptr ? model->name : "?");
  s += "done\n";
  return s;
}

}  // namespace control
