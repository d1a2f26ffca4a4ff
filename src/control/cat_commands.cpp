// The TS-2000 commands, a row each. A set of what the radio behind this
// program cannot do (power off, a level, a keyer speed, the VFO not in
// use) is taken as a TS-2000 takes it, and the value read back stays as it
// was; a command the TS-2000 does not know, or parameters it would not
// take, are answered "?;".
#include "control/cat_commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "control/rig_protocol.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace control {

namespace {

struct Call {
  Station& station;
  CatState& state;
  std::vector<CatRequest>& requests;
};

struct Row {
  const char* name;
  int read_params;    // how many characters of parameters its read has; -1: it has no read
  bool reads_radio;   // its read tells the radio's state, from a fresh Reading
  std::string (*read)(const CatState&, std::string_view params);  // nullptr: `fixed` is its answer
  bool (*set)(Call&, std::string_view params);  // false: "?;"; nullptr: it has no set
  const char* fixed = nullptr;
};

bool digits(std::string_view p, size_t count) {
  if (p.size() != count) return false;
  for (char c : p) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool one_of(std::string_view p, const char* allowed) {
  return p.size() == 1 && p[0] != '\0' && std::strchr(allowed, p[0]) != nullptr;
}

std::string format(const char* pattern, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// ---- reads

std::string read_fa(const CatState& s, std::string_view) { return format("FA%011u;", s.view.vfo_a_hz); }
std::string read_fb(const CatState& s, std::string_view) { return format("FB%011u;", s.view.vfo_b_hz); }
std::string read_if(const CatState& s, std::string_view) { return cat_status_answer(s.view); }
std::string read_md(const CatState& s, std::string_view) { return std::string("MD") + s.view.mode + ";"; }
std::string read_fr(const CatState& s, std::string_view) { return std::string("FR") + s.view.function + ";"; }
std::string read_fn(const CatState& s, std::string_view) { return std::string("FN") + s.view.function + ";"; }
std::string read_ft(const CatState& s, std::string_view) { return std::string("FT") + s.view.tx_function + ";"; }
std::string read_mc(const CatState& s, std::string_view) {
  return format("MC%03u;", static_cast<unsigned>(s.view.channel % 1000));
}
std::string read_ai(const CatState& s, std::string_view) { return format("AI%u;", static_cast<unsigned>(s.ai)); }
// The meters and the levels: none reaches this program, so each reads as
// at rest (SM and AG name the main or the sub receiver in their read).
std::string read_sm(const CatState&, std::string_view p) { return "SM" + std::string(p) + "0000;"; }
std::string read_ag(const CatState&, std::string_view p) { return "AG" + std::string(p) + "000;"; }

// ---- sets

// The radio is tuned on the VFO in use. The other VFO is split's transmit
// VFO while split is on, and its frequency the transmit frequency; else it
// is taken and reads back as it was: reaching it would switch the radio.
bool tune(Call& c, std::string_view p, char function) {
  if (!digits(p, 11)) return false;
  const std::string hz = std::to_string(std::stoull(std::string(p)));
  const CatView& v = c.state.view;
  CatRequest r;
  if (v.function == function) {
    r = {"set_freq", {hz}};
  } else if (v.split && v.tx_function == function) {
    r = {"set_split_freq", {hz}};
  } else {
    return true;
  }
  r.vfo = function;
  r.hz = static_cast<uint32_t>(std::stoul(hz));
  c.requests.push_back(std::move(r));
  return true;
}
bool set_fa(Call& c, std::string_view p) { return tune(c, p, '0'); }
bool set_fb(Call& c, std::string_view p) { return tune(c, p, '1'); }

// The modes by their digit; FSK (6, 9) is the radio's own keys' and is
// taken as it is.
bool set_md(Call& c, std::string_view p) {
  struct ModeDigit {
    char digit;
    const char* name;
  };
  static constexpr ModeDigit kModes[] = {{'1', "LSB"}, {'2', "USB"}, {'3', "CW"}, {'4', "FM"},
                                         {'5', "AM"},  {'7', "CW"},  {'6', nullptr}, {'9', nullptr}};
  for (const ModeDigit& m : kModes) {
    if (p.size() != 1 || p[0] != m.digit) continue;
    if (m.name == nullptr) return true;
    CatRequest r{"set_mode", {m.name}};
    r.mode = m.digit == '7' ? '3' : m.digit;
    c.requests.push_back(std::move(r));
    return true;
  }
  return false;
}

// VFO A, VFO B, memory, on what the port's sets before make of the radio.
// A receiver with one VFO takes VFO B as it is.
bool set_function(Call& c, std::string_view p) {
  static constexpr const char* kVfos[] = {"VFOA", "VFOB", "MEM"};
  if (!one_of(p, "012")) return false;
  // Already there (the clients of a TS-2000 choose the VFO in use again and
  // again): nothing for the radio's line.
  if (p[0] == c.state.view.function) return true;
  if (p[0] == '1' && c.station.radio.single_vfo_receiver) return true;
  CatRequest r{"set_vfo", {kVfos[p[0] - '0']}};
  r.function = p[0];
  c.requests.push_back(std::move(r));
  return true;
}

// The transmit VFO: the receive one is split off, the other split on
// where split is to be had (else it is taken and reads back as it was);
// the memory and the call channel are taken as they are.
bool set_ft(Call& c, std::string_view p) {
  if (!one_of(p, "0123")) return false;
  const CatView& v = c.state.view;
  if (p[0] > '1' || v.function == '2' || p[0] == v.tx_function || !split_offered(c.station)) return true;
  const bool split = p[0] != v.function;
  CatRequest r{"set_split_vfo", {split ? "1" : "0", p[0] == '1' ? "VFOB" : "VFOA"}};
  r.tx_function = p[0];
  c.requests.push_back(std::move(r));
  return true;
}

// "MC" with the hundreds (a digit, or a space for none) and two digits.
bool set_mc(Call& c, std::string_view p) {
  if (p.size() != 3 || !digits(p.substr(1), 2) || !(p[0] == ' ' || std::isdigit(static_cast<unsigned char>(p[0]))))
    return false;
  const int hundreds = p[0] == ' ' ? 0 : p[0] - '0';
  CatRequest r{"set_mem", {std::to_string(hundreds * 100 + std::stoi(std::string(p.substr(1))))}};
  r.function = '2';
  c.requests.push_back(std::move(r));
  return true;
}

bool set_ai(Call& c, std::string_view p) {
  if (!one_of(p, "0123")) return false;
  c.state.ai = p[0] - '0';
  return true;
}

// TX alone, or with 0 (the microphone), 1 (the data input), 2 (the tuner):
// the one PTT line here. Without one it is taken, and IF reads receive.
bool set_tx(Call& c, std::string_view p) {
  if (!p.empty() && !one_of(p, "012")) return false;
  CatRequest r{"set_ptt", {"1"}};
  r.keys = true;
  c.requests.push_back(std::move(r));
  return true;
}
bool set_rx(Call& c, std::string_view p) {
  if (!p.empty()) return false;
  c.requests.push_back({"set_ptt", {"0"}});
  return true;
}

// Taken, and read back as they were: the parameters as the TS-2000 has them.
template <size_t Count>
bool take_digits(Call&, std::string_view p) {
  return digits(p, Count);
}
bool take_any(Call&, std::string_view) { return true; }

// clang-format off
constexpr Row kRows[] = {
    // name, read parameters, reads the radio, read, set, fixed answer
    {"FA", 0, true,  &read_fa, &set_fa},
    {"FB", 0, true,  &read_fb, &set_fb},
    {"IF", 0, true,  &read_if, nullptr},
    {"MD", 0, true,  &read_md, &set_md},
    {"FR", 0, true,  &read_fr, &set_function},
    {"FN", 0, true,  &read_fn, &set_function},
    {"FT", 0, true,  &read_ft, &set_ft},
    {"MC", 0, true,  &read_mc, &set_mc},
    {"AI", 0, false, &read_ai, &set_ai},
    {"TX", -1, false, nullptr, &set_tx},
    {"RX", -1, false, nullptr, &set_rx},
    {"SM", 1, false, &read_sm, nullptr},
    {"AG", 1, false, &read_ag, &take_digits<4>},
    // What never changes here: "ID019;" is the TS-2000's identity; power is
    // on while the program runs; the keyer (the radio's own) at 20 wpm; the
    // SWR meter at rest; satellite mode, split operation, RIT, XIT, the
    // locks, the noise blanker and reduction and the beat cancel off; full
    // power; no filter width; PTT and control on the main receiver.
    {"ID", 0, false, nullptr, nullptr, "ID019;"},
    {"PS", 0, false, nullptr, &take_digits<1>, "PS1;"},
    {"KS", 0, false, nullptr, &take_digits<3>, "KS020;"},
    {"RM", 0, false, nullptr, &take_digits<1>, "RM10000;"},
    {"SA", 0, false, nullptr, &take_any, "SA000000        ;"},
    {"SP", 0, false, nullptr, &take_digits<1>, "SP0;"},
    {"RT", 0, false, nullptr, &take_digits<1>, "RT0;"},
    {"XT", 0, false, nullptr, &take_digits<1>, "XT0;"},
    {"LK", 0, false, nullptr, &take_digits<2>, "LK00;"},
    {"NB", 0, false, nullptr, &take_digits<1>, "NB0;"},
    {"NR", 0, false, nullptr, &take_digits<1>, "NR0;"},
    {"BC", 0, false, nullptr, &take_digits<1>, "BC0;"},
    {"PC", 0, false, nullptr, &take_digits<3>, "PC100;"},
    {"FW", 0, false, nullptr, &take_digits<4>, "FW0000;"},
    {"DC", 0, false, nullptr, &take_digits<2>, "DC00;"},
};
// clang-format on

const Row* find_row(std::string_view name) {
  for (const Row& r : kRows) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

}  // namespace

CatOutcome carry_out_cat_command(Station& station, CatState& state, std::string_view command, bool reading_ready) {
  CatOutcome outcome;
  if (command.size() < 2) {
    outcome.answer = kCatRefusal;
    return outcome;
  }
  // The letters in either case, as the TS-2000 takes them.
  const char name[] = {static_cast<char>(std::toupper(static_cast<unsigned char>(command[0]))),
                       static_cast<char>(std::toupper(static_cast<unsigned char>(command[1]))), '\0'};
  const std::string_view params = command.substr(2);
  const Row* row = find_row(name);
  if (row == nullptr) {
    outcome.answer = kCatRefusal;
    return outcome;
  }
  if (row->read_params >= 0 && static_cast<int>(params.size()) == row->read_params) {
    if (row->reads_radio && !reading_ready) {
      outcome.needs_reading = true;
      return outcome;
    }
    outcome.answer = row->read != nullptr ? row->read(state, params) : row->fixed;
    return outcome;
  }
  Call call{station, state, outcome.requests};
  if (row->set == nullptr || !row->set(call, params)) {
    outcome.requests.clear();
    outcome.answer = kCatRefusal;
  }
  return outcome;
}

}  // namespace control
