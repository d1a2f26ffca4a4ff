#include "lines/line_front_end.h"

#include <algorithm>
#include <cctype>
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
#include "lines/line_answers.h"
#include "lines/line_settings.h"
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
// At the end of the input, a change read from the radio is waited for this
// long at most before the program ends.
constexpr unsigned kMostEndWaitMs = 1000;

const char* const kHelp[] = {
    "FREQ=14.250.00 MODE=CW MEMO=12 VFO=B",
    "SCAN=ON RADIO=TS-440 CALLSIGN=W1AW",
    "status, or Enter alone: the status",
    "time: the clock and its zone",
    "up N, down N: N steps, 1 to 999",
    "macros: their names; run NAME",
    "morse on|off, morse speed 10 to 40",
    "morse follow on|off; id, wwv on|off",
    "help: this list; quit or Ctrl-D: end",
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
    // No reading to step from (a radio that has not said its frequency),
    // or a step past 0.000.10 or 999.999.99 MHz.
    say_error(station, station.radio.reading.frequency.hz() == 0 ? "No frequency read to step from"
                                                                  : "No step beyond 0.000.10 to 999.999.99");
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

void step_and_answer(Station& station, bool up, long count);
void say_status_now(Station& station);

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
    if (presses != 0) step_and_answer(station, presses > 0, std::labs(presses));
  } else if (total != 0) {
    step_and_answer(station, total > 0, std::labs(total));
  } else {
    say_status_now(station);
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
  status_said_now(station);
}

void say_time(Station& station, const char*) {
  pc::TimeOfDay now = station.machine().dos().time_of_day();
  char line[32];
  std::snprintf(line, sizeof line, "%02d:%02d:%02d %.3s", station_hour(station, now.hour), now.minute, now.second,
                station.settings.zone_name);
  say(station, line);
}

// Steps as the Up or Down key, and the change said as the radio reads it
// back.
void step_and_answer(Station& station, bool up, long count) {
  const StatusWords before = status_words(station);
  const bool memory = memory_mode(station);
  const uint64_t said = lines_said(station);
  step(station, up, count);
  if (lines_said(station) == said) answer_radio_change(station, before, memory ? Setting::channel : Setting::frequency);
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
  step_and_answer(station, up, count);
}

std::string macro_list(Station& station) {
  std::string line;
  for (const std::string& name : macro_names(station)) line += (line.empty() ? "" : " ") + name;
  return line;
}

void list_macros(Station& station, const char*) {
  const std::string line = macro_list(station);
  say(station, line.empty() ? "No macro files" : line);
}

// A macro of the list (its name in any case), run as F6 runs it; its
// answer is the status with the macro's name in the channel column.
void run_macro(Station& station, const char* name) {
  const std::vector<std::string> names = macro_names(station);
  auto listed = std::find_if(names.begin(), names.end(),
                             [name](const std::string& n) { return strcasecmp(n.c_str(), name) == 0; });
  if (listed == names.end()) {
    const std::string list = macro_list(station);
    say_error(station, (std::string("No macro ") + name + ": " + (list.empty() ? "no macro files" : list)).c_str());
    return;
  }
  const uint64_t said = lines_said(station);
  run_listed_macro(station, listed->c_str());
  if (lines_said(station) != said) return;
  const std::string line = status_line(station);
  say(station, line.empty() ? std::string("Macro ") + *listed + " run" : line);
  // The next poll reads the radio's own channel text over the name.
  status_said_at_next_poll(station);
}

void show_help(Station& station, const char*) {
  for (const char* line : kHelp) say(station, line);
}

// Ends the program: its exit status 1 when a line failed, so that a
// script learns of it. The end-of-work sign is heard whole first.
[[noreturn]] void quit(Station& station, const char*) {
  announce_in_morse(station, "*");
  finish_morse(station);
  station.machine().dos().exit(a_line_failed(station) ? 1 : 0);
}

struct Word {
  const char* word;
  // It only reads (the reading, the clock, the files, the list): it can be
  // answered inside the poll's waits.
  bool reads_only;
  // What the Morse feedback sends once the line is said, as the main
  // screen's keys do; nullptr: nothing.
  const char* (*announcement)(Station& station);
  void (*action)(Station& station, const char* argument);
};

const char* say_help_sign(Station&) { return "HELP"; }
const char* say_frequency(Station& station) { return station.radio.freq_text; }
const char* say_macro_sign(Station&) { return "MACRO"; }

const Word kWords[] = {
    {"status", true, say_frequency, [](Station& station, const char*) { say_status_now(station); }},
    {"time", true, nullptr, say_time},
    {"up", false, nullptr, [](Station& station, const char* a) { step_words(station, true, a); }},
    {"down", false, nullptr, [](Station& station, const char* a) { step_words(station, false, a); }},
    {"macros", true, say_macro_sign, list_macros},
    {"run", false, nullptr, run_macro},
    {"morse", false, nullptr, morse_words},
    {"id", false, nullptr, id_words},
    {"wwv", false, nullptr, wwv_words},
    {"help", true, say_help_sign, show_help},
    {"quit", false, nullptr, quit},
};

// The line without blanks at its ends.
std::string trimmed(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// A typed line as a word and its argument; Enter alone asks the status.
struct WordLine {
  std::string word, argument;
};
WordLine split_line(const std::string& typed) {
  std::string line = trimmed(typed);
  if (line.empty()) line = "status";
  const size_t blank = line.find_first_of(" \t");
  return {line.substr(0, blank), blank == std::string::npos ? "" : trimmed(line.substr(blank))};
}

const Word* word_of(const std::string& word) {
  for (const Word& w : kWords) {
    if (strcasecmp(word.c_str(), w.word) == 0) return &w;
  }
  return nullptr;
}

// Set while the plain lines' status poll runs.
struct ReadsAtOnce {
  bool open = false;
};

// The line just typed, when it only reads and nothing else is under way
// (no line of the operator's, no line typed before it still waiting, the
// first status said), is taken and answered now.
void answer_at_once(Station& station) {
  pc::LineInput& input = station.machine().line_input();
  if (!station.part<ReadsAtOnce>().open || operator_line_running(station) || input.size() != 1 ||
      !first_status_said(station)) {
    return;
  }
  const Word* w = word_of(split_line(input.front()).word);
  if (w == nullptr || !w->reads_only) return;
  run_operator_line(station, input.pop());
}

// The listener on the typed lines for as long as the front end runs.
class AtOnceListener {
 public:
  explicit AtOnceListener(Station& station) : input_(station.machine().line_input()) {
    input_.set_listener([&station] { answer_at_once(station); });
  }
  ~AtOnceListener() { input_.set_listener(nullptr); }
  AtOnceListener(const AtOnceListener&) = delete;
  AtOnceListener& operator=(const AtOnceListener&) = delete;

 private:
  pc::LineInput& input_;
};

// What each radio command sets, by its keyword.
struct RadioKeyword {
  const char* keyword;  // upper case, with its '='
  Setting setting;
};
const RadioKeyword kRadioKeywords[] = {
    {"FREQ=", Setting::frequency}, {"MODE=", Setting::mode},   {"MEMO=", Setting::channel},
    {"VFO=", Setting::channel},    {"SCAN=ON", Setting::scan_on}, {"SCAN=OFF", Setting::scan_off},
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A command of the command language; its answer, when its own reports
// said nothing: for a radio command the change as the radio reads it
// back, for a setting the setting as it now stands ("CALLSIGN W1AW").
void run_command(Station& station, const std::string& line) {
  const std::string command = upper(line);
  const size_t equals = command.find('=');
  set_line_value(station, equals == std::string::npos ? "" : trimmed(command.substr(equals + 1)));
  const StatusWords before = status_words(station);
  const uint64_t said = lines_said(station);
  execute_command(station, line);
  set_line_value(station, "");
  if (lines_said(station) != said) return;
  if (is_radio_command(command.c_str())) {
    // What the command left in the channel column stands over the
    // frequency change it causes, as after the main screen's dialogs.
    station.radio.channel_hold = 1;
    for (const RadioKeyword& k : kRadioKeywords) {
      if (command.compare(0, std::strlen(k.keyword), k.keyword) == 0) {
        answer_radio_change(station, before, k.setting);
        return;
      }
    }
  }
  std::string answer = command;
  if (equals != std::string::npos) answer[equals] = ' ';
  say(station, answer);
}

// The end of the input (Ctrl-D on a terminal, the end of a file): what the
// radio changed and is still to be said is said, then the program ends
// as on "quit".
[[noreturn]] void end_of_input(Station& station, void (*after_pass)(Station& station)) {
  const uint64_t until = station.machine().now_us() + kMostEndWaitMs * 1000ULL;
  // A change the radio made just before is read by a poll that begins
  // after this moment: the one under way may have read past it.
  const uint32_t polls = status_polls_asked(station);
  auto read_since = [&] { return status_polls_asked(station) - polls >= 2; };
  while ((!read_since() || status_change_due(station)) && station.machine().now_us() < until) {
    screen_hooks.poll_radio_status(station);
    update_status_lines(station);
    if (after_pass != nullptr) after_pass(station);
  }
  quit(station, "");
}

}  // namespace

void run_operator_line(Station& station, const std::string& typed) {
  OperatorLine running(station);
  if (run_step_keys(station, typed)) return;
  const WordLine line = split_line(typed);
  if (const Word* w = word_of(line.word)) {
    w->action(station, line.argument.c_str());
    if (w->announcement != nullptr) announce_in_morse(station, w->announcement(station));
    return;
  }
  run_command(station, trimmed(typed));
}

void poll_radio_for_lines(Station& station) {
  ReadsAtOnce& reads = station.part<ReadsAtOnce>();
  struct Open {
    bool& open;
    const bool was = open;
    ~Open() { open = was; }
  } scope{reads.open};
  reads.open = true;
  // A change is timed from the exchange that read it.
  poll_radio_status(station, {&update_status_lines});
}

std::vector<std::string> line_words() {
  std::vector<std::string> words;
  for (const Word& w : kWords) {
    // Each setting's word stands with its phrases.
    const bool setting = std::find_if(std::begin(kSettingPhrases), std::end(kSettingPhrases), [&w](const char* p) {
                           return std::strcmp(p, w.word) == 0;
                         }) != std::end(kSettingPhrases);
    if (!setting) words.push_back(w.word);
  }
  for (const char* phrase : kSettingPhrases) words.push_back(phrase);
  return words;
}

void run_line_front_end(Station& station, LineVerbosity verbosity, void (*after_pass)(Station& station)) {
  set_line_verbosity(station, verbosity);
  // Its operator reads every error as a line, the radio commands' own
  // included: a mistyped line is said and the session goes on.
  AudienceScope lines(station, Audience::plain_lines);
  AtOnceListener at_once(station);
  std::string first = std::string(station.settings.radio_name) + " on " + station.settings.port_name;
  const std::string device = serial_line_status(station, station.settings.port_address).device;
  if (!device.empty()) first += " " + device;
  say(station, first);
  for (;;) {
    std::optional<std::string> line = wait_for_line(station, IdleWork::alarms_poll_and_status, after_pass);
    if (!line) end_of_input(station, after_pass);
    say_first_status(station);
    run_operator_line(station, *line);
  }
}
