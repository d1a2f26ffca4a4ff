#include "screen/keyboard.h"

#include "pc/bios.h"

ScreenHooks screen_hooks;

namespace {

void idle_pass(IdleWork work) {
  screen_hooks.check_alarms();
  if (work == IdleWork::alarms_poll_and_status) screen_hooks.poll_radio_status();
  if (work != IdleWork::alarms) screen_hooks.update_status();
}

}  // namespace

bool key_waiting() { return pc::bios_key_available(); }

KeyCode read_key() {
  pc::Keystroke k = pc::bios_read_key();
  return k.ascii != 0 ? k.ascii : static_cast<KeyCode>(k.scan | 0x80);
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
