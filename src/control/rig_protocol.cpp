#include "control/rig_protocol.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "command/interpreter.h"
#include "radio/ptt.h"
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
  // Lines of their own in place of the values (a list, a block of
  // "name=value" lines), after the echo and before the report.
  std::string body = {};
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
// In the order of their bits, as the protocol lists modes.
// clang-format off
const ModeName kModes[] = {
    {"AM", kModeAm, 6000}, {"CW", kModeCw, 500}, {"USB", kModeUsb, 2400},
    {"LSB", kModeLsb, 2400}, {"FM", kModeFm, 15000},
};
// clang-format on

// The data and reverse modes that clients set, and the base mode that these
// radios have for each: a data mode is the same sideband with the audio
// coming from the sound card, CW reverse the same CW on the other sideband.
struct ModeAlias {
  const char* name;
  const char* base;
};
const ModeAlias kModeAliases[] = {{"PKTUSB", "USB"}, {"PKTLSB", "LSB"}, {"PKTFM", "FM"}, {"CWR", "CW"}};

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

bool same_name(std::string_view name, const char* known) {
  return name.size() == std::strlen(known) && strncasecmp(name.data(), known, name.size()) == 0;
}

const ModeName* find_mode_name(std::string_view name) {
  for (const ModeAlias& a : kModeAliases) {
    if (same_name(name, a.name)) name = a.base;
  }
  for (const ModeName& m : kModes) {
    if (same_name(name, m.name)) return &m;
  }
  return nullptr;
}

std::string mode_list() {
  std::string list;
  for (const ModeName& m : kModes) list += std::string(m.name) + " ";
  return list + "\n";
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

// The VFO names a client may give, and what the language selects for each.
bool is_vfo(const std::string& v, const char* name) { return strcasecmp(v.c_str(), name) == 0; }

std::string vfo_list() { return radio_state.single_vfo_receiver ? "VFOA MEM currVFO \n" : "VFOA VFOB MEM currVFO \n"; }

Reply set_freq(const Request& r) {
  std::string text = frequency_command(r.args[0]);
  if (text.empty()) return {kInvalid, {}};
  run_command(text);
  return {};
}

Reply set_mode(const Request& r) {
  if (r.args[0] == "?") return {kOk, {}, {}, mode_list()};
  const ModeName* m = find_mode_name(r.args[0]);
  if (m == nullptr) return {kInvalid, {}};
  run_command(std::string("MODE=") + m->name);
  return {};
}

Reply set_vfo(const Request& r) {
  const std::string& v = r.args[0];
  if (v == "?") return {kOk, {}, {}, vfo_list()};
  if (is_vfo(v, "currVFO")) return {};
  if (is_vfo(v, "VFOA") || is_vfo(v, "Main")) {
    run_command("VFO=A");
  } else if (is_vfo(v, "VFOB") || is_vfo(v, "Sub")) {
    run_command("VFO=B");
  } else if (is_vfo(v, "MEM")) {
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

// Split: none of these radios transmits on the other VFO under control, so
// "off" is taken and "on" is not.
Reply set_split_vfo(const Request& r) {
  if (r.args[0] == "0") return {};
  return {r.args[0] == "1" ? kNotAvailable : kInvalid, {}};
}

Reply not_available(const Request&) { return {kNotAvailable, {}}; }

// PTT on the line --ptt names: 1 keys, as do 2 and 3 (the microphone's and
// the data input's PTT, the same line here), 0 unkeys.
Reply set_ptt(const Request& r) {
  if (!ptt_line_named()) return {kNotAvailable, {}};
  const std::string& v = r.args[0];
  if (v.size() != 1 || v[0] < '0' || v[0] > '3') return {kInvalid, {}};
  set_transmit(v[0] != '0', r.session);
  return {};
}

// What the last status poll shows, or nothing when it shows no frequency or
// mode (a radio that did not answer).
struct Shown {
  long long hz = -1;
  const ModeText* mode = nullptr;
};

// The frequency the language last sent, from its digit words.
long long last_set_hz() {
  return nibbles_value(radio_state.freq_mhz) * 1000000LL + nibbles_value(radio_state.freq_khz) * 1000LL +
         nibbles_value(radio_state.freq_hz) * 10LL;
}

// The frequency the display shows. From 100 MHz on the display has room for
// one digit after the kHz: the hundreds of hertz, or the tens when the
// hundreds are 0. When that digit and the kHz agree with the frequency last
// set, the radio is on it, to the step.
long long shown_hz() {
  const char* text = radio_state.freq_text;
  long long hz = frequency_of_text(text);
  const char* last_point = std::strrchr(text, '.');
  if (hz < 0 || last_point == nullptr || !std::isdigit(static_cast<unsigned char>(last_point[1])) ||
      std::isdigit(static_cast<unsigned char>(last_point[2]))) {
    return hz;
  }
  const long long set = last_set_hz();
  const int digit = last_point[1] - '0';
  const int hundreds = static_cast<int>(set / 100 % 10), tens = static_cast<int>(set / 10 % 10);
  if (hz / 1000 == set / 1000 && (digit == hundreds || (hundreds == 0 && digit == tens))) return set;
  return hz;
}

Shown shown() {
  Shown s;
  s.hz = shown_hz();
  for (const ModeText& m : kModeTexts) {
    if (std::strcmp(radio_state.mode_text, m.text) == 0) {
      s.mode = &m;
      break;
    }
  }
  return s;
}

Reply get_freq_as(const char* label) {
  Shown s = shown();
  if (s.hz < 0) return {kTimeout, {}};
  return {kOk, {{label, std::to_string(s.hz)}}};
}

Reply get_mode_as(const char* mode_label, const char* passband_label) {
  Shown s = shown();
  if (s.mode == nullptr) return {kTimeout, {}};
  return {kOk, {{mode_label, s.mode->name}, {passband_label, std::to_string(s.mode->passband_hz)}}};
}

Reply get_freq(const Request&) { return get_freq_as("Frequency"); }
Reply get_mode(const Request&) { return get_mode_as("Mode", "Passband"); }
// With split off the transmitter uses the receive frequency and mode.
Reply get_split_freq(const Request&) { return get_freq_as("TX Frequency"); }
Reply get_split_mode(const Request&) { return get_mode_as("TX Mode", "TX Passband"); }
Reply get_split_vfo(const Request&) { return {kOk, {{"Split", "0"}, {"TX VFO", current_vfo()}}}; }

// What the display shows is the VFO in use: a client that asks about
// another is told what there is.
Reply get_vfo_info(const Request&) {
  Shown s = shown();
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  return {kOk,
          {{"Freq", std::to_string(s.hz)},
           {"Mode", s.mode->name},
           {"Width", std::to_string(s.mode->passband_hz)},
           {"Split", "0"},
           {"SatMode", "0"}}};
}

const char* model_name() {
  const RadioModel* model = current_model();
  return model != nullptr ? model->name : "?";
}

// The "name=value" block of the rig information, with the CRC-32 of what
// comes before it, as the protocol's clients check it.
uint32_t crc32(std::string_view text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : text) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Reply get_rig_info(const Request&) {
  Shown s = shown();
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  char block[256];
  std::snprintf(block, sizeof block,
                "VFO=Main Freq=%lld Mode=%s Width=%d RX=1 TX=1\nSplit=0 SatMode=0\nRig=%s\nApp=Tovril\nVersion=%s\n",
                s.hz, s.mode->name, s.mode->passband_hz, model_name(), TOVRIL_VERSION);
  char crc[32];
  std::snprintf(crc, sizeof crc, "CRC=0x%08x\n\n", static_cast<unsigned>(crc32(block)));
  return {kOk, {}, {}, std::string(block) + crc};
}

Reply get_info(const Request&) { return {kOk, {{"Info", std::string("Tovril ") + model_name()}}}; }
Reply get_ptt(const Request&) { return {kOk, {{"PTT", transmitting() ? "1" : "0"}}}; }
Reply get_powerstat(const Request&) { return {kOk, {{"Power Status", "1"}}}; }
Reply get_lock_mode(const Request&) { return {kOk, {{"Locked", "0"}}}; }
Reply get_vfo(const Request&) { return {kOk, {{"VFO", current_vfo()}}}; }
Reply get_mem(const Request&) { return {kOk, {{"Memory#", std::to_string(current_channel())}}}; }
Reply chk_vfo(const Request& r) { return {kOk, {}, r.separator != 0 ? "ChkVFO: 0\n" : "0\n"}; }
Reply state_dump(const Request& r) { return {kOk, {}, (r.separator != 0 ? "dump_state:\n" : "") + dump_state()}; }
Reply caps_dump(const Request& r) {
  return {kOk, {}, (r.separator != 0 ? "dump_caps:\n" : "") + dump_caps() + "RPRT 0\n"};
}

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
    {'S', "set_split_vfo", Kind::set,  Reads::nothing, 2, 1, &set_split_vfo},
    {'s', "get_split_vfo", Kind::get,  Reads::radio,   0, 0, &get_split_vfo},
    {'I', "set_split_freq", Kind::set, Reads::nothing, 1, 1, &not_available},
    {'i', "get_split_freq", Kind::get, Reads::radio,   0, 0, &get_split_freq},
    {'X', "set_split_mode", Kind::set, Reads::nothing, 2, 1, &not_available},
    {'x', "get_split_mode", Kind::get, Reads::radio,   0, 0, &get_split_mode},
    {'T', "set_ptt",       Kind::set,  Reads::nothing, 1, 1, &set_ptt},
    {'t', "get_ptt",       Kind::get,  Reads::nothing, 0, 0, &get_ptt},
    // No level reaches the program: a client is told so without waiting.
    {'l', "get_level",     Kind::get,  Reads::nothing, 1, 1, &not_available},
    {'_', "get_info",      Kind::get,  Reads::nothing, 0, 0, &get_info},
    {0,   "get_vfo_info",  Kind::get,  Reads::radio,   1, 1, &get_vfo_info},
    {0,   "get_rig_info",  Kind::get,  Reads::radio,   0, 0, &get_rig_info},
    {0,   "chk_vfo",       Kind::get,  Reads::nothing, 0, 0, &chk_vfo},
    {0,   "get_powerstat", Kind::get,  Reads::nothing, 0, 0, &get_powerstat},
    // Asked before a mode is set: a client sets nothing on a locked radio.
    {0,   "get_lock_mode", Kind::get,  Reads::nothing, 0, 0, &get_lock_mode},
    {0,   "dump_state",    Kind::get,  Reads::nothing, 0, 0, &state_dump},
    {0,   "dump_caps",     Kind::get,  Reads::nothing, 0, 0, &caps_dump},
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
      while (static_cast<int>(r.args.size()) < r.command->args && token.empty() && t < tokens.size()) {
        r.args.emplace_back(tokens[t++]);
      }
      into.push_back(std::move(r));
    } while (!token.empty());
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
  } else if (c.reads == Reads::radio && shown_hz() < 0) {
    // The radio did not answer the last poll (or its port is gone): what
    // the display showed before is no longer known to be true.
    reply.status = kTimeout;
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
    // A list asked for ("M ? 0") names only the question.
    const size_t echoed = !r.args.empty() && r.args[0] == "?" ? 1 : r.args.size();
    for (size_t a = 0; a < echoed; ++a) out += " " + r.args[a];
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

std::string frequency_command(std::string_view hz) {
  // A number as the protocol's clients write it (C's floating-point form:
  // "14250000", "14250000.000000", "1.425e7"), the whole text.
  std::string text(hz);
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return {};
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return {};
  if (value < 10 || value > highest_frequency_hz()) return {};
  // The nearest step of the radio: a client that tunes by the hertz gets
  // the step it falls in, and reads back what the radio was set to.
  auto steps = static_cast<unsigned long long>(std::llround(value / 10));
  char command[32];
  std::snprintf(command, sizeof command, "FREQ=%llu.%03llu.%02llu", steps / 100000, steps / 100 % 1000, steps % 100);
  return command;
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

namespace {

// Appends printf-formatted text.
template <typename... Values>
void add(std::string& s, const char* format, Values... values) {
  char line[200];
  std::snprintf(line, sizeof line, format, values...);
  s += line;
}

unsigned mode_bits() {
  unsigned modes = 0;
  for (const ModeName& m : kModes) modes |= m.bit;
  return modes;
}

// The VFOs of the radio in use: a receiver with one VFO has no VFO B.
unsigned vfo_bits() { return radio_state.single_vfo_receiver ? kVfoA | kVfoMem : kVfoA | kVfoB | kVfoMem; }

}  // namespace

std::string dump_state() {
  const double low = kLowestHz;
  const double high = static_cast<double>(highest_frequency_hz());
  const unsigned modes = mode_bits();
  std::string s;
  // Protocol version, rig model (the network client's), ITU region.
  s += "1\n2\n0\n";
  // Receive ranges: start, end, modes, power low and high, VFOs, antennas.
  add(s, "%.6f %.6f 0x%x -1 -1 0x%x 0x1\n", low, high, modes, vfo_bits());
  s += "0 0 0 0 0 0 0\n";
  // No transmit ranges: this control never keys the transmitter.
  s += "0 0 0 0 0 0 0\n";
  // Tuning steps: the radios' 10 Hz.
  add(s, "0x%x 10\n", modes);
  s += "0 0\n";
  // Filters: the normal passband of each mode.
  for (const ModeName& m : kModes) add(s, "0x%x %d\n", m.bit, m.passband_hz);
  s += "0 0\n";
  // Most RIT, XIT, IF shift; announcements; preamplifiers; attenuators.
  s += "0\n0\n0\n0\n\n\n";
  // Functions and levels to get and set, parameters to get and set: none.
  s += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";
  // Frequency and mode count as targetable: a client that is told they are
  // not reads the other VFO by switching the radio to it and back at every
  // connection.
  // PTT through this port (Hamlib's "rig" PTT) when a line is named.
  add(s, "vfo_ops=0x0\nptt_type=0x%x\ntargetable_vfo=0x3\n", ptt_line_named() ? 1 : 0);
  s += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
  s += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n";
  // How long a client waits for an answer: a set waits for the exchange
  // under way on the line and then takes its own.
  add(s, "timeout=%d\n", kAnswerTimeoutMs);
  add(s, "rig_model=2\nrigctld_version=Tovril %s (%s)\n", TOVRIL_VERSION, model_name());
  s += "done\n";
  return s;
}

std::string dump_caps() {
  std::string s;
  add(s, "Caps dump for model: 2\nModel name:\t%s\nMfg name:\tTovril\nBackend version:\t%s\n", model_name(),
      TOVRIL_VERSION);
  s += "Backend status:\tStable\nRig type:\tTransceiver\n";
  s += ptt_line_named() ? "PTT type:\tRig capable\n" : "PTT type:\tNone\n";
  s += "DCD type:\tNone\n";
  s += "Port type:\tNetwork link\n";
  add(s, "Write delay: 0mS, timeout %dmS, 0 retry\n", kAnswerTimeoutMs);
  s += "Post Write delay: 0mS\nHas targetable VFO: N\nHas async data support: N\n";
  s += "Mode list: " + mode_list();
  s += "VFO list: " + vfo_list();
  s += "RX ranges #1 for " + std::string(model_name()) + ":\n";
  add(s, "\t%d Hz - %u Hz\n", kLowestHz, highest_frequency_hz());
  s += "Tuning steps:\n\t10 Hz:   \t" + mode_list();
  s += "Can set Frequency:\tY\nCan get Frequency:\tY\nCan set Mode:\tY\nCan get Mode:\tY\n";
  s += "Can set VFO:\tY\nCan get VFO:\tY\n";
  s += ptt_line_named() ? "Can set PTT:\tY\n" : "Can set PTT:\tN\n";
  s += "Can get PTT:\tY\n";
  s += "Can set Split VFO:\tN\nCan get Split VFO:\tY\nCan get level:\tN\n";
  s += "Can set Mem:\tY\nCan get Mem:\tY\nCan get Info:\tY\n";
  return s;
}

}  // namespace control
