#include "lines/line_front_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

#include "command/interpreter.h"
#include "command/radio_commands.h"
#include "command/step_command.h"
#include "lines/line_status.h"
#include "pc/machine.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "serial/serial.h"
#include "state/audience.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "timekeeping/alarms.h"
#include "timekeeping/macros.h"
#include "timekeeping/morse.h"
#include "state/station.h"

namespace {

// "up 30": at most this many steps at once.
constexpr long kMostSteps = 999;

const char* const kHelp[] = {
    "Each line is a command: FREQ=14.250.00, MODE=CW, MEMO=12, VFO=B, SCAN=ON, RADIO=TS-440, CALLSIGN=W1AW, EXEC=...",
    "status, or an empty line: frequency, mode and VFO or channel",
    "time: the clock and its zone",
    "up N, down N: N steps of the Up or Down key (1 without N)",
    "Up, Down, PgUp, PgDn alone on a line, then Enter: step as on the main screen",
    "macros: the macro files; run NAME: run NAME.TVX",
    "help: this list; quit: end",
};

// ---- stepping, as the main screen's step keys do

bool memory_mode(Station& station) { return std::strncmp(station.radio.channel_text, "MEMO", 4) == 0; }

// `count` steps of the Up or Down key: of the frequency (each step from the
// one before, not from the radio's next report), or in memory operation of
// the channel. One command goes to the radio.
void step(Station& station, bool up, long count) {
  if (memory_mode(station)) {
    uint16_t channel = station.radio.memory_channel;
    uint16_t to = 0;
    for (long i = 0; i < count; ++i) {
      to = memory_step(station, channel, up);
      channel = static_cast<uint16_t>(bcd(to));
    }
    select_memory(station, to);
    station.radio.channel_hold = 1;
    return;
  }
  std::optional<Frequency> to;
  for (long i = 0; i < count; ++i) {
    std::optional<Frequency> next = frequency_step(to ? *to : station.radio.reading.frequency, up, 1);
    if (!next) break;
    to = next;
  }
  if (!to) {
    beep(station, 1);
    return;
  }
  set_frequency(station, *to);
}

struct StepKey {
  const char* sequence;  // what the terminal sends for the key
  bool up;
  int amount;
};

// Both cursor key forms: the terminal's normal mode and its application
// mode (which a program before this one may have left switched on).
const StepKey kStepKeys[] = {
    {"\x1b[A", true, 1},  {"\x1bOA", true, 1},  {"\x1b[B", false, 1},
    {"\x1bOB", false, 1}, {"\x1b[5~", true, 5}, {"\x1b[6~", false, 5},
};

// A line made of step keys only runs them; false for any other line.
bool run_step_keys(Station& station, const std::string& line) {
  if (line.empty()) return false;
  int total = 0;    // frequency steps (PgUp five), up positive
  int presses = 0;  // memory channels (one a key), up positive
  for (size_t at = 0; at < line.size();) {
    const StepKey* found = nullptr;
    for (const StepKey& k : kStepKeys) {
      if (line.compare(at, std::strlen(k.sequence), k.sequence) == 0) found = &k;
    }
    if (found == nullptr) return false;
    at += std::strlen(found->sequence);
    total += found->up ? found->amount : -found->amount;
    presses += found->up ? 1 : -1;
  }
  if (memory_mode(station)) {
    if (presses != 0) step(station, presses > 0, std::labs(presses));
  } else if (total != 0) {
    step(station, total > 0, std::labs(total));
  }
  return true;
}

// ---- the words

void say_status_now(Station& station) {
  // Before the first poll has asked the radio, the blank texts tell nothing
  // of it: the radio is read for this line, and only a poll it leaves
  // unanswered says that it is silent.
  if (status_polls_asked(station) == 0 && *radio_port_notice(station) == '\0') {
    poll_radio_status(station);
    finish_status_poll(station);
  }
  std::string line = status_line(station);
  if (line.empty()) line = *radio_port_notice(station) != '\0' ? radio_port_notice(station) : "No reply from radio";
  say(station, line);
}

void say_time(Station& station, const char*) {
  pc::TimeOfDay now = station.machine().dos().time_of_day();
  char line[32];
  std::snprintf(line, sizeof line, "%02d:%02d:%02d %.3s", station_hour(station, now.hour), now.minute, now.second,
                station.settings.zone_name);
  say(station, line);
}

void step_words(Station& station, bool up, const char* argument) {
  long count = 1;
  if (*argument != '\0') {
    char* end = nullptr;
    count = std::strtol(argument, &end, 10);
    if (*end != '\0' || count < 1 || count > kMostSteps) {
      say_error(station, "How many steps? 1 to 999");
      return;
    }
  }
  step(station, up, count);
  note_operator_change(station);
}

void list_macros(Station& station, const char*) {
  std::string line;
  for (const std::string& name : macro_names(station)) line += (line.empty() ? "" : " ") + name;
  say(station, line.empty() ? "No macro files" : line);
}

// A macro of the list (its name in any case), run as F6 runs it.
void run_macro(Station& station, const char* name) {
  const std::vector<std::string> names = macro_names(station);
  auto listed = std::find_if(names.begin(), names.end(),
                             [name](const std::string& n) { return strcasecmp(n.c_str(), name) == 0; });
  if (listed == names.end()) {
    say_error(station, "Which macro? run NAME");
    return;
  }
  run_listed_macro(station, listed->c_str());
  note_operator_change(station);
}

void show_help(Station& station, const char*) {
  for (const char* line : kHelp) say(station, line);
}

[[noreturn]] void quit(Station& station, const char*) { station.machine().dos().exit(0); }

struct Word {
  const char* word;
  // What the Morse feedback sends first, as the main screen's keys do;
  // nullptr: nothing.
  const char* (*announcement)(Station& station);
  void (*action)(Station& station, const char* argument);
};

const char* say_end_of_work(Station&) { return "*"; }
const char* say_help_sign(Station&) { return "HELP"; }
const char* say_frequency(Station& station) { return station.radio.freq_text; }
const char* say_macro_sign(Station&) { return "MACRO"; }

const Word kWords[] = {
    {"status", say_frequency, [](Station& station, const char*) { say_status_now(station); }},
    {"time", nullptr, say_time},
    {"up", nullptr, [](Station& station, const char* a) { step_words(station, true, a); }},
    {"down", nullptr, [](Station& station, const char* a) { step_words(station, false, a); }},
    {"macros", say_macro_sign, list_macros},
    {"run", nullptr, run_macro},
    {"help", say_help_sign, show_help},
    {"quit", say_end_of_work, quit},
};

// The line without blanks at its ends.
std::string trimmed(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

void run_operator_line(Station& station, const std::string& typed) {
  if (run_step_keys(station, typed)) {
    note_operator_change(station);
    return;
  }
  std::string line = trimmed(typed);
  if (line.empty()) line = "status";
  size_t blank = line.find_first_of(" \t");
  std::string word = line.substr(0, blank);
  std::string argument = blank == std::string::npos ? "" : trimmed(line.substr(blank));
  for (const Word& w : kWords) {
    if (strcasecmp(word.c_str(), w.word) != 0) continue;
    if (w.announcement != nullptr && station.settings.morse_feedback != 0)
      announce_morse(station, w.announcement(station), kMorseSpeed);
    w.action(station, argument.c_str());
    return;
  }
  execute_command(station, line);
  // What the command left in the channel column stands over the frequency
  // change it causes, as after the main screen's dialogs.
  station.radio.channel_hold = 1;
  note_operator_change(station);
}

void run_line_front_end(Station& station, LineVerbosity verbosity, void (*after_pass)(Station& station)) {
  set_line_verbosity(station, verbosity);
  // Its operator reads every error as a line, the radio commands' own
  // included: a mistyped line is said and the session goes on.
  AudienceScope lines(station, Audience::plain_lines);
  std::string first = std::string(station.settings.radio_name) + " on " + station.settings.port_name;
  const std::string device = serial_line_status(station, station.settings.port_address).device;
  if (!device.empty()) first += " " + device;
  say(station, first);
  for (;;) {
    std::optional<std::string> line = wait_for_line(station, IdleWork::alarms_poll_and_status, after_pass);
    if (!line) quit(station, "");
    run_operator_line(station, *line);
  }
}
