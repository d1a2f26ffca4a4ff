// The program's wiring: the lower layers call up only through these hooks,
// and every one of them is set here.
#include "command/interpreter.h"
#include "control/control_port.h"
#include "core/startup.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "screen/keyboard.h"
#include "timekeeping/alarms.h"
#include "timekeeping/morse.h"
#include "ui/main_screen.h"

namespace {

// Without the host's binding there is nobody to send to, nothing to serve
// and no Tovril to hand a batch run to.
void no_clients(bool) {}
void no_serving() {}
std::optional<int> no_hand_over(const std::vector<std::string>&, bool) { return std::nullopt; }

}  // namespace

void install_program_hooks(const HostHooks& host) {
  screen_hooks.check_alarms = &check_alarms;
  screen_hooks.poll_radio_status = &poll_radio_status;
  screen_hooks.update_status = &update_status;
  screen_hooks.serve_clients = &control::serve_control_port;
  screen_hooks.send_morse = [](const char* text) { send_morse(text, kMorseSpeed); };
  radio_error_hook = &report_error;
  poll_yield_hook = [] { return key_waiting() || control::sets_waiting(); };
  redraw_screen_hook = &draw_main_screen;
  batch_error_hook = [] { pc::machine().dos().exit(1); };
  control::output_hook = host.flush_clients != nullptr ? host.flush_clients : &no_clients;
  control::serving_hook = host.start_serving != nullptr ? host.start_serving : &no_serving;
  batch_handoff_hook = host.hand_over != nullptr ? host.hand_over : &no_hand_over;
}
