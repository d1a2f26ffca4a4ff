/*
 * Turns BIOS keystrokes into key codes and runs the program's idle work while a wait for a key or
 * a line lasts. Both waits test for input before each idle pass, so input already there is
 * returned with no pass run. The idle work itself is reached through the hooks in screen_hooks.
 */
#include "screen/keyboard.h"

#include "pc/bios.h"
#include "pc/machine.h"
#include "state/station.h"

ScreenHooks screen_hooks;

namespace {

void idle_pass(Station& station, IdleWork work) {
  screen_hooks.check_alarms(station);
  if (work == IdleWork::alarms_poll_and_status) screen_hooks.poll_radio_status(station);
  if (work != IdleWork::alarms) screen_hooks.update_status(station);
}

}  // namespace

bool key_waiting(Station& station) { return pc::bios_key_available(station.machine()); }

namespace {
// A key without a character gets its scan code with bit 7 set: F1, scan code 59, becomes 187.
KeyCode code_of(pc::Keystroke k) { return k.ascii != 0 ? k.ascii : static_cast<KeyCode>(k.scan | 0x80); }
}  // namespace

KeyCode read_key(Station& station) { return code_of(pc::bios_read_key(station.machine())); }

KeyCode peek_key(Station& station) { return code_of(pc::bios_peek_key(station.machine())); }

bool take_key(Station& station, KeyCode code) {
  return code < 0x80 && station.machine().keyboard().take(static_cast<uint8_t>(code));
}

bool take_typed_ahead(Station& station) {
  if (key_waiting(station)) {
    read_key(station);
    return true;
  }
  pc::LineInput& lines = station.machine().line_input();
  if (lines.empty()) return false;
  lines.pop();
  return true;
}

std::optional<std::string> wait_for_line(Station& station, IdleWork work, void (*after_pass)(Station& station)) {
  pc::LineInput& input = station.machine().line_input();
  while (!pc::dos_line_available(station.machine())) {
    // Tested only when no line is available, so a line still waiting when the input ends is handed
    // out first.
    if (input.ended()) return std::nullopt;
    idle_pass(station, work);
    if (after_pass != nullptr) after_pass(station);
  }
  return input.pop();
}

KeyCode wait_for_key(Station& station, IdleWork work, void (*after_pass)(Station& station)) {
  while (!key_waiting(station)) {
    idle_pass(station, work);
    if (after_pass != nullptr) {
      after_pass(station);
    } else {
      screen_hooks.serve_clients(station);
    }
  }
  return read_key(station);
}
