// The program's wiring: the lower layers call up only through these hooks,
// and every one of them is set here.
#include <string>

#include "command/interpreter.h"
#include "control/control_port.h"
#include "control/web_commands.h"
#include "core/startup.h"
#include "lines/line_front_end.h"
#include "lines/line_output.h"
#include "lines/line_status.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "screen/keyboard.h"
#include "screen/message_bar.h"
#include "state/station.h"
#include "timekeeping/alarms.h"
#include "timekeeping/macros.h"
#include "timekeeping/morse.h"
#include "ui/main_screen.h"

namespace {

// Without the host's binding there is nobody to send to, nothing to serve
// and no Tovril to hand a batch run to.
void no_clients(bool) {}
void no_serving() {}
std::optional<int> no_hand_over(Station&, const std::vector<std::string>&, bool) { return std::nullopt; }
int not_listening(Station&) { return -1; }

// The service's operator reads its log: one line an error.
void error_on_standard_error(Station& station, const char* message) {
  station.machine().dos().print_error(std::string("tovril: ") + message + "\n");
}

}  // namespace

void install_program_hooks(const HostHooks& host, bool line_front_end) {
  screen_hooks.check_alarms = &check_alarms;
  screen_hooks.send_morse = [](Station& station, const char* text) { start_morse(station, text, kMorseSpeed); };
  radio_error_hook = &report_error;
  // The identification and the WWV warning sound while the station goes on.
  alarm_morse = &start_morse;
  // What the operator is shown: the main screen, or lines.
  if (line_front_end) {
    screen_hooks.update_status = &update_status_lines;
    operator_reports.error = &say_error;
    operator_reports.unknown_command = &say_unknown_command;
    alarm_display.show = &say_alarm;
    alarm_display.clear = [](Station&) {};
    screen_hooks.poll_radio_status = &poll_radio_for_lines;
  } else {
    screen_hooks.update_status = &update_status;
    // The main screen draws each value as its exchange reads it, and its
    // clock goes on while an exchange waits.
    screen_hooks.poll_radio_status = [](Station& station) {
      poll_radio_status(station, {&update_status, &update_clock});
    };
    operator_reports.error = host.headless ? &error_on_standard_error : &flash_error;
    operator_reports.unknown_command = &show_unknown_command;
    alarm_display.show = [](Station& station, const char* banner, const char*) { show_message(station, banner); };
    alarm_display.clear = &blank_message_bar;
  }
  screen_hooks.serve_clients = &control::serve_control_port_in_window;
  // A key, a typed line of the plain-line front end, a client's set.
  poll_yield_hook = [](Station& station) {
    return key_waiting(station) || !station.machine().line_input().empty() || control::sets_waiting(station);
  };
  control::output_hook = host.flush_clients != nullptr ? host.flush_clients : &no_clients;
  control::serving_hook = host.start_serving != nullptr ? host.start_serving : &no_serving;
  batch_handoff_hook = host.hand_over != nullptr ? host.hand_over : &no_hand_over;
  network_clients_hook = host.listening ? &control::rig_clients : &not_listening;
  // The browser page's macro runs as a scheduled one does.
  control::run_macro_hook = [](Station& station, const char* name) {
    run_macro_file(station, (std::string(name) + ".TVX").c_str());
    show_macro_name(station, name);
  };
}
