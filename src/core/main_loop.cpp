#include "core/main_loop.h"

#include <cstring>

#include "command/radio_commands.h"
#include "state/audience.h"
#include "state/radio_state.h"
#include "command/stepping.h"
#include "control/control_port.h"
#include "lines/line_front_end.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "timekeeping/morse.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/macro_picker.h"
#include "ui/main_screen.h"
#include "ui/setup.h"
#include "state/station.h"

namespace {

constexpr int kScreenCells = 25 * 80;
constexpr const char* kShellPrompt = "[TOVRIL] $P$G ";

// The screen and cursor as they were before the main screen opened.
struct MainLoopParts {
  ScreenCopy before;
};

void clear_screen(Station& station) { fill_cells(station, 1, 1, station.settings.text_color, ' ', kScreenCells); }

void open_main_screen(Station& station) {
  clear_screen(station);
  set_cursor(station, 0, 0);
  draw_main_screen(station);
}

// Memory operation: the channel text begins with "MEMO".
bool memory_mode(Station& station) { return std::strncmp(station.radio.channel_text, "MEMO", 4) == 0; }
bool vfo_a_selected(Station& station) { return station.radio.vfo_letter == 'A'; }

// ---- the keys' actions

[[noreturn]] void leave_program(Station& station) {
  // The end-of-work sign is heard whole, over the display it ends.
  finish_morse(station);
  restore_screen(station, station.part<MainLoopParts>().before);
  station.machine().dos().exit(0);
}

void shell_escape(Station& station) {
  pc::Dos& dos = station.machine().dos();
  // The prompt stays in the program's environment for the rest of the run.
  dos.setenv("PROMPT", kShellPrompt);
  clear_screen(station);
  set_cursor(station, 1, 1);
  // Without COMSPEC (or when its program cannot start) the command
  // processor itself.
  dos.run_command_processor({});
  open_main_screen(station);
}

void toggle_vfo(Station& station) { select_vfo(station, vfo_a_selected(station) ? Vfo::b : Vfo::a); }

// The step keys, in tens of hertz (kilohertz from 100 MHz on) or channels.
struct StepKey {
  KeyCode key;
  int steps;
};
constexpr StepKey kStepKeys[] = {{key::kUp, 1}, {key::kPgUp, 5}, {key::kDown, -1}, {key::kPgDn, -5}};

int steps_of(KeyCode k) {
  for (const StepKey& s : kStepKeys) {
    if (s.key == k) return s.steps;
  }
  return 0;
}

// Step keys pressed while a frame was on the wire wait in the buffer: they
// add up, and one frame carries their sum, so that no step is lost and a
// held key tunes on at the speed of the wire.
void step(Station& station, int steps) {
  if (memory_mode(station)) {
    step_memory(station, steps > 0);
    return;
  }
  while (key_waiting(station) && steps_of(peek_key(station)) != 0) steps += steps_of(read_key(station));
  if (steps != 0) step_frequency(station, steps > 0, steps > 0 ? steps : -steps);
}

// ---- what the Morse feedback says before an announced action

const char* say_end_of_work(Station&) { return "*"; }
const char* say_help(Station&) { return "HELP"; }
const char* say_frequency(Station& station) { return station.radio.freq_text; }
const char* say_mode(Station& station) { return station.radio.mode_text; }
const char* say_vfo(Station& station) { return vfo_a_selected(station) ? "VFO B" : "VFO A"; }
const char* say_memory(Station& station) { return memory_mode(station) ? station.radio.channel_text : "MEMO"; }
const char* say_macro(Station&) { return "MACRO"; }
const char* say_scan(Station&) { return "SCAN"; }
const char* say_setup(Station&) { return "SETUP"; }

struct KeyAction {
  KeyCode key;
  const char* (*announcement)(Station&);  // nullptr: not announced
  void (*action)(Station&);
};

const KeyAction kDispatch[] = {
    {key::kEsc, say_end_of_work, [](Station& station) { leave_program(station); }},
    {key::kAltX, say_end_of_work, [](Station& station) { leave_program(station); }},
    {key::kAltZ, nullptr, shell_escape},
    {key::kF1, say_help, show_help},
    {key::kF2, say_frequency, enter_frequency},
    {key::kF3, say_mode, pick_mode},
    {key::kF4, say_vfo, toggle_vfo},
    {key::kF5, say_memory, enter_memory},
    {key::kF6, say_macro, pick_macro},
    {key::kF7, say_scan, scan_window},
    {key::kF8, say_setup, run_setup_menu},
    {key::kUp, nullptr, [](Station& station) { step(station, steps_of(key::kUp)); }},
    {key::kPgUp, nullptr, [](Station& station) { step(station, steps_of(key::kPgUp)); }},
    {key::kDown, nullptr, [](Station& station) { step(station, steps_of(key::kDown)); }},
    {key::kPgDn, nullptr, [](Station& station) { step(station, steps_of(key::kPgDn)); }},
};

void dispatch(Station& station, KeyCode key) {
  for (const KeyAction& entry : kDispatch) {
    if (entry.key != key) continue;
    if (entry.announcement != nullptr && station.settings.morse_feedback != 0)
      start_morse(station, entry.announcement(station), kMorseSpeed);
    entry.action(station);
    return;
  }
  beep(station, 1);
}

// After each idle pass of the main screen: the control port's clients,
// served after the poll they read from; then the screen drawn again where a
// command of theirs, or of a macro (F6 or the schedule), changed what its
// fixed parts show.
void after_pass(Station& station) {
  control::serve_control_port(station);
  if (!main_screen_outdated(station)) return;
  open_main_screen(station);
  update_status(station);
}

}  // namespace

void run_main_loop(Station& station) {
  AudienceScope display(station, Audience::main_screen);
  copy_screen(station, station.part<MainLoopParts>().before);
  open_main_screen(station);
  for (;;) dispatch(station, wait_for_key(station, IdleWork::alarms_poll_and_status, &after_pass));
}

void run_line_loop(Station& station, LineVerbosity verbosity) {
  // As on the main screen, the clients are served after the poll.
  run_line_front_end(station, verbosity, &control::serve_control_port);
}
