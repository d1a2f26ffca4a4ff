// Start-up, command-line operation and shut-down.
#pragma once
#include <optional>
#include <string>
#include <vector>

// Sets the hooks through which the lower layers reach the higher ones.
void install_program_hooks();

void start_up();
void shut_down();
// Ctrl-Break and Ctrl-C: returns at once.
void ignore_break();

// What the host asks of a run beyond its commands.
struct RunOptions {
  // After the commands, read the radio and print its status on one line
  // (report_radio_status). The run is a batch run from its first command
  // on, with or without a radio command among them.
  bool report_status = false;
  // A batch run ends by confirming that the radio is there (confirm_batch_run).
  bool confirm = true;
};

// The program: start-up, each command in order, then the main screen while
// the interactive flag is still 1, else the end. Returns the exit status.
int program_main(const std::vector<std::string>& commands, const RunOptions& options = {});

// Set by the host: when the serial port the settings name is held by a
// running Tovril, hands the commands of a batch run to it and gives the
// run's exit status; nullopt when there is nobody to hand them to.
// `confirm` as the run's own end would confirm the radio.
extern std::optional<int> (*batch_handoff_hook)(const std::vector<std::string>& commands, bool confirm);
