// The network commands: one row each (its forms, its kind, whether it reads
// the radio, what answers or runs it, its capability line), and the values
// the sets give the command layer.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "command/radio_commands.h"
#include "control/rig_rows.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "state/family_table.h"
#include "state/settings.h"
#include "state/station.h"

namespace control {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Names compared as the protocol compares them, letter case aside.
bool is_vfo(const std::string& v, const char* name) { return strcasecmp(v.c_str(), name) == 0; }

// A set of the VFO not in use: the transmit values of split's VFO are the
// program's to hold; any other VFO's the radio takes only by being
// switched to it.
bool sets_vfo_in_use(Station& station, const Asked& a) {
  return std::string_view(named_vfo(station, a.vfo)) == current_vfo(station);
}

Reply set_freq(Station& station, const Asked& a) {
  if (!sets_vfo_in_use(station, a)) {
    const char* vfo = named_vfo(station, a.vfo);
    if (!split_on(station) || std::string_view(vfo) != split_vfo(station)) return {kNotAvailable, {}};
    return set_split_freq(station, a);
  }
  std::optional<Frequency> frequency = frequency_of_request(station, a.args[0]);
  if (!frequency) return {kInvalid, {}};
  set_frequency(station, *frequency);
  return {};
}

Reply set_mode(Station& station, const Asked& a) {
  if (a.args[0] == "?") return {kOk, {}, {}, mode_list()};
  if (!sets_vfo_in_use(station, a)) {
    const char* vfo = named_vfo(station, a.vfo);
    if (!split_on(station) || std::string_view(vfo) != split_vfo(station)) return {kNotAvailable, {}};
    return set_split_mode(station, a);
  }
  const ModeName* m = find_mode_name(a.args[0]);
  if (m == nullptr) return {kInvalid, {}};
  set_mode(station, m->mode);
  return {};
}

Reply set_vfo(Station& station, const Asked& a) {
  const std::string& v = a.args[0];
  if (v == "?") return {kOk, {}, {}, vfo_list(station)};
  if (is_vfo(v, "currVFO")) return {};
  const char* vfo = named_vfo(station, v);
  if (vfo == nullptr) return {kInvalid, {}};
  const std::string_view name = vfo;
  if (name == "VFOA") {
    select_vfo(station, Vfo::a);
  } else if (name == "VFOB") {
    select_vfo(station, Vfo::b);
  } else {
    // The channel text holds four digits at most.
    int channel = current_channel(station);
    select_memory(station, static_cast<uint16_t>(channel == 0 ? 1 : channel));
  }
  return {};
}

Reply set_mem(Station& station, const Asked& a) {
  const std::string& c = a.args[0];
  // The command layer takes a channel the family's memory frame carries
  // (and refuses any other with an error that would end this program).
  if (!all_digits(c) || c.size() > 3 || std::stoi(c) > family_traits(station.settings.radio_code).highest_channel) {
    return {kInvalid, {}};
  }
  select_memory(station, static_cast<uint16_t>(std::stoi(c)));
  return {};
}

Reply not_available(Station&, const Asked&) { return {kNotAvailable, {}}; }

// PTT on the line --ptt names: 1 keys, as do 2 and 3 (the microphone's and
// the data input's PTT, the same line here), 0 unkeys.
Reply set_ptt(Station& station, const Asked& a) {
  if (!ptt_line_named(station)) return {kNotAvailable, {}};
  const std::string& v = a.args[0];
  if (v.size() != 1 || v[0] < '0' || v[0] > '3') return {kInvalid, {}};
  return {key_transmitter(station, v[0] != '0', a.request.session), {}};
}

// The session's VFO mode: its requests are read in it from the parse on
// (parse_line, submit); here it is only answered.
Reply set_vfo_opt(Station&, const Asked& a) { return {vfo_mode_chosen(a.request) ? kOk : kInvalid, {}}; }

Reply get_info(Station& station, const Asked&) {
  return {kOk, {{"Info", std::string("Tovril ") + model_name(station)}}};
}
Reply get_ptt(Station& station, const Asked&) { return {kOk, {{"PTT", transmitting(station) ? "1" : "0"}}}; }
Reply get_powerstat(Station&, const Asked&) { return {kOk, {{"Power Status", "1"}}}; }
Reply get_lock_mode(Station&, const Asked&) { return {kOk, {{"Locked", "0"}}}; }
// The answers of a form of their own, as the protocol's own server writes
// them: the extended \chk_vfo has no echo and no report, and a line's end
// after its record where the records end otherwise; the dumps' echo ends
// with the separator.
Reply chk_vfo(Station&, const Asked& a) {
  const char sep = a.request.separator;
  const std::string mode = a.request.vfo_mode ? "1\n" : "0\n";
  if (sep == 0) return {kOk, {}, mode};
  return {kOk, {}, "ChkVFO: " + mode + (sep != '\n' ? "\n" : "")};
}
std::string dump_echo(const Asked& a, const char* name) {
  return a.request.separator != 0 ? std::string(name) + ":" + a.request.separator : "";
}
Reply state_dump(Station& station, const Asked& a) { return {kOk, {}, dump_echo(a, "dump_state") + dump_state(station)}; }
Reply caps_dump(Station& station, const Asked& a) {
  return {kOk, {}, dump_echo(a, "dump_caps") + dump_caps(station) + "RPRT 0\n"};
}

// Whether the capability list offers a command: for all radios, for none
// (the levels), with a PTT line named (ptt_line_named), or with split to
// be had (split_offered).
bool always(Station&) { return true; }
bool never(Station&) { return false; }

constexpr OnVfo kVfo = OnVfo::yes, kNoVfo = OnVfo::no;

// The commands: a get is one row and its answer, a set one row and what it
// runs.
// clang-format off
const RigCommand kCommands[] = {
    // short, long form,   kind,       reads,    on a VFO, arguments, required, run, capability line
    {'F', "set_freq",      Kind::set,  Reads::nothing, kVfo, 1, 1, &set_freq,      "Frequency", &always},
    {'f', "get_freq",      Kind::get,  Reads::radio,   kVfo, 0, 0, &get_freq,      "Frequency", &always},
    // The passband is taken and not used: the radios have no filter command.
    {'M', "set_mode",      Kind::set,  Reads::nothing, kVfo, 2, 1, &set_mode,      "Mode", &always},
    {'m', "get_mode",      Kind::get,  Reads::radio,   kVfo, 0, 0, &get_mode,      "Mode", &always},
    {'V', "set_vfo",       Kind::set,  Reads::nothing, kNoVfo, 1, 1, &set_vfo,     "VFO", &always},
    {'v', "get_vfo",       Kind::get,  Reads::radio,   kNoVfo, 0, 0, &get_vfo,     "VFO", &always},
    {'T', "set_ptt",       Kind::set,  Reads::nothing, kVfo, 1, 1, &set_ptt,       "PTT", &ptt_line_named},
    {'t', "get_ptt",       Kind::get,  Reads::nothing, kVfo, 0, 0, &get_ptt,       "PTT", &always},
    {'I', "set_split_freq", Kind::set, Reads::nothing, kVfo, 1, 1, &set_split_freq, "Split Freq", &split_offered},
    {'i', "get_split_freq", Kind::get, Reads::radio,   kVfo, 0, 0, &get_split_freq, "Split Freq", &always},
    {'X', "set_split_mode", Kind::set, Reads::nothing, kVfo, 2, 1, &set_split_mode, "Split Mode", &split_offered},
    {'x', "get_split_mode", Kind::get, Reads::radio,   kVfo, 0, 0, &get_split_mode, "Split Mode", &always},
    {'S', "set_split_vfo", Kind::set,  Reads::nothing, kVfo, 2, 1, &set_split_vfo, "Split VFO", &split_offered},
    {'s', "get_split_vfo", Kind::get,  Reads::radio,   kVfo, 0, 0, &get_split_vfo, "Split VFO", &always},
    // No level reaches the program: a client is told so without waiting.
    {'l', "get_level",     Kind::get,  Reads::nothing, kVfo, 1, 1, &not_available, "level", &never},
    {'E', "set_mem",       Kind::set,  Reads::nothing, kVfo, 1, 1, &set_mem,       "Mem", &always},
    {'e', "get_mem",       Kind::get,  Reads::radio,   kVfo, 0, 0, &get_mem,       "Mem", &always},
    {'_', "get_info",      Kind::get,  Reads::nothing, kNoVfo, 0, 0, &get_info,    "Info", &always},
    {0,   "get_vfo_info",  Kind::get,  Reads::radio,   kNoVfo, 1, 1, &get_vfo_info},
    {0,   "get_rig_info",  Kind::get,  Reads::radio,   kNoVfo, 0, 0, &get_rig_info},
    {0,   "get_vfo_list",  Kind::get,  Reads::nothing, kNoVfo, 0, 0, &get_vfo_list},
    {0,   "chk_vfo",       Kind::get,  Reads::nothing, kNoVfo, 0, 0, &chk_vfo},
    {0,   "set_vfo_opt",   Kind::session, Reads::nothing, kNoVfo, 1, 1, &set_vfo_opt},
    {0,   "get_powerstat", Kind::get,  Reads::nothing, kNoVfo, 0, 0, &get_powerstat},
    // Asked before a mode is set: a client sets nothing on a locked radio.
    {0,   "get_lock_mode", Kind::get,  Reads::nothing, kNoVfo, 0, 0, &get_lock_mode},
    {0,   "dump_state",    Kind::get,  Reads::nothing, kNoVfo, 0, 0, &state_dump},
    {0,   "dump_caps",     Kind::get,  Reads::nothing, kNoVfo, 0, 0, &caps_dump},
    {'q', "quit",          Kind::quit, Reads::nothing, kNoVfo, 0, 0, nullptr},
    {'Q', "quit",          Kind::quit, Reads::nothing, kNoVfo, 0, 0, nullptr},
};
// clang-format on

}  // namespace

std::span<const RigCommand> rig_commands() { return kCommands; }

std::optional<Frequency> frequency_of_request(Station& station, std::string_view hz) {
  // A number as the protocol's clients write it (C's floating-point form:
  // "14250000", "14250000.000000", "1.425e7"), the whole text.
  std::string text(hz);
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return {};
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return {};
  if (value < 10 || value > highest_frequency_hz(station)) return {};
  // The nearest step of the radio: a client that tunes by the hertz gets
  // the step it falls in, and reads back what the radio was set to.
  return Frequency(static_cast<uint32_t>(std::llround(value / 10) * 10));
}

}  // namespace control
