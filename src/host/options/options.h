// The host's options: the words of the command line that start with "-"
// (a command of the command language never does). The host takes them off
// the command line before the program sees the rest. Each option is one row
// of the table in options.cpp: its spelling, its value, the environment
// variable that stands in for it, its line of --help, and what it does.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lines/line_output.h"

namespace host {

// What the options ask of this run.
struct HostOptions {
  bool mono = false;                  // --mono
  std::string trace_path;             // --trace=FILE, TOVRIL_TRACE
  bool report_status = false;         // --status
  bool confirm = true;                // --no-verify clears it
  bool listen = false;                // --listen[=ADDR:PORT]
  std::string listen_address;         // what followed "--listen=", checked
  std::vector<std::string> cat_ports;  // --cat-port=PATH, each time given
  bool flrig = false;                 // --flrig[=ADDR:PORT]
  std::string flrig_address;          // what followed "--flrig=", checked
  bool radio_info = false;            // --radio-info[=ADDR:PORT]
  std::string radio_info_address;     // what followed "--radio-info=", checked
  bool http = false;                  // --http[=ADDR:PORT]: the browser page
  std::string http_address;           // what followed "--http=", checked
  std::optional<LineVerbosity> lines;  // --lines[=terse|normal|all]
  uint16_t baud_divisor = 0;          // --baud=N, TOVRIL_BAUD: 115200 / N; 0 for the model's
  int civ_address = -1;               // --civ-address=HEX, TOVRIL_CIV_ADDRESS; -1 for the model's
  bool verbose = false;               // -v: --status also names the device
  std::string ptt_line;               // --ptt=rts|dtr, checked; "" none
  int ptt_timeout_s = 180;            // --ptt-timeout=SECONDS
  std::vector<std::string> commands;  // every other argument, in order
};

// An option's action returns kGoOn, or the exit status to end with at once
// (--help, --version, the lists, a bad value).
constexpr int kGoOn = -1;
// `as` is how the operator gave the value, for its error: the option's
// spelling (--baud) or, when it came from the environment, its variable
// (TOVRIL_BAUD).
using OptionAction = int (*)(HostOptions& options, const std::string& value, const std::string& as);

struct HostOption {
  const char* name;      // "--trace"
  const char* alias;     // another spelling ("-h"), or nullptr
  const char* value;     // placeholder of the value ("FILE") for --name=VALUE, or nullptr
  const char* variable;  // environment variable giving the value when the option is absent, or nullptr
  const char* help;      // its line in --help
  OptionAction action;
  bool value_optional = false;  // --name alone is also right
};

std::span<const HostOption> host_options();

// Reads a variable of the host's environment.
using Lookup = std::function<std::optional<std::string>(const std::string&)>;
std::optional<std::string> host_environment(const std::string& name);

// Sorts the arguments (argv[1] on) into options and commands, runs the
// options' actions in order, then those of options not given whose
// variable is set. Returns kGoOn, or the exit status to end with.
int parse_command_line(int argc, const char* const* argv, HostOptions& options,
                       const Lookup& lookup = host_environment);

// The text of --help.
std::string usage_text();

}  // namespace host
