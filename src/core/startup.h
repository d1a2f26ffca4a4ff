// Start-up, command-line operation and shut-down.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lines/line_output.h"
#include "state/catalogue.h"
#include "state/hook.h"
#include "state/station.h"

// What the host binds for the hooks it serves; a binding left null (a test,
// a run without it) is one that is not there.
struct HostHooks {
  // Sends whatever the control port's sessions have to send.
  void (*flush_clients)(bool between_passes) = nullptr;
  // The main loop serves: batch runs for its port may be handed over now.
  void (*start_serving)() = nullptr;
  // Hands a batch run to the Tovril that holds the port (see
  // batch_handoff_hook).
  std::optional<int> (*hand_over)(Station& station, const std::vector<std::string>& commands, bool confirm) = nullptr;
  // The control port listens on the network (--listen): the display shows
  // how many clients it has.
  bool listening = false;
  // The display has no terminal to show on (the service, --listen): the
  // errors its operator would read go to standard error.
  bool headless = false;
};

// Sets every hook through which the lower layers reach the higher ones
// (the README lists them), for the main screen or, with `line_front_end`,
// the plain-line front end. Called once, by program_main, before anything
// else; tests call it in their fixtures.
void install_program_hooks(const HostHooks& host = {}, bool line_front_end = false);

// With `open_port` false the serial port is left to the first command,
// which opens it itself (see program_main).
void start_up(Station& station, bool open_port = true);
void shut_down(Station& station);
// Ctrl-Break and Ctrl-C: returns at once.
void ignore_break(void*);

// What the host asks of a run beyond its commands.
struct RunOptions {
  HostHooks host{};
  // After the commands, read the radio and print its status on one line
  // (report_radio_status). The run is a batch run from its first command
  // on, with or without a radio command among them.
  bool report_status = false;
  // A batch run ends by confirming that the radio is there (confirm_batch_run).
  bool confirm = true;
  // Interactive operation behind the plain-line front end, saying this
  // much, instead of the main screen.
  std::optional<LineVerbosity> lines{};
  // With report_status: first a line naming the port and the device the
  // host bound it to.
  bool name_device = false;
  // The radio's line as its owner set it (--baud, --civ-address).
  LineOverride line{};
};

// The program: start-up, each command in order, then interactive operation
// unless the run is a batch run (a radio command among them, or the status
// asked for), else the end. Returns the exit status.
int program_main(Station& station, const std::vector<std::string>& commands, const RunOptions& options = {});

// Set by the host: when the serial port the settings name is held by a
// running Tovril, hands the commands of a batch run to it and gives the
// run's exit status; nullopt when there is nobody to hand them to.
// `confirm` as the run's own end would confirm the radio.
extern Hook<std::optional<int>(Station& station, const std::vector<std::string>& commands, bool confirm)>
    batch_handoff_hook;
