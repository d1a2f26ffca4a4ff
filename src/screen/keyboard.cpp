#include "screen/keyboard.h"

#include "pc/bios.h"
#include "pc/machine.h"

ScreenHooks screen_hooks;

namespace {

void idle_pass(IdleWork work) {
  screen_hooks.check_alarms();
  if (work == IdleWork::alarms_poll_and_status) screen_hooks.poll_radio_status();
  if (work != IdleWork::alarms) screen_hooks.update_status();
}

}  // namespace

bool key_waiting() { return pc::bios_key_available(pc::machine()); }

namespace {
KeyCode code_of(pc::Keystroke k) { return k.ascii != 0 ? k.ascii : static_cast<KeyCode>(k.scan | 0x80); }
}  // namespace

KeyCode read_key() { return code_of(pc::bios_read_key(pc::machine())); }

KeyCode peek_key() { return code_of(pc::bios_peek_key(pc::machine())); }

bool take_key(KeyCode code) { return code < 0x80 && pc::machine().keyboard().take(static_cast<uint8_t>(code)); }

bool take_typed_ahead() {
  if (key_waiting()) {
    read_key();
    return true;
  }
  pc::LineInput& lines = pc::machine().line_input();
  if (lines.empty()) return false;
  lines.pop();
  return true;
}

std::optional<std::string> wait_for_line(IdleWork work, void (*after_pass)()) {
  pc::LineInput& input = pc::machine().line_input();
  while (!pc::dos_line_available(pc::machine())) {
    if (input.ended()) return std::nullopt;
    idle_pass(work);
    if (after_pass != nullptr) after_pass();
  }
  return input.pop();
}

KeyCode wait_for_key(IdleWork work, void (*after_pass)()) {
  while (!key_waiting()) {
    idle_pass(work);
    if (after_pass != nullptr) {
      after_pass();
    } else {
      screen_hooks.serve_clients();
    }
  }
  return read_key();
}
