#include "control/handover_run.h"

#include <cstdio>
#include <cstdlib>

#include "command/batch_end.h"
#include "command/interpreter.h"
#include "control/control_port.h"
#include "pc/machine.h"
#include "state/audience.h"
#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/settings.h"
#include "state/station.h"

namespace control {

namespace {

// The UART's clock over 16: a divisor's bit rate is this over the divisor.
constexpr unsigned long kUartClock = 115200;

// What the run's lines ask beyond its commands.
struct RunRequest {
  std::vector<std::string> commands;
  bool confirm = true;
  bool status = false;
  std::string device_line;
  unsigned long baud_divisor = 0;  // 0: this program's
  long bus_address = -1;           // -1: this program's
};

// The value after `prefix` when `line` begins with it.
const char* value_after(const std::string& line, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return line.compare(0, n, prefix) == 0 ? line.c_str() + n : nullptr;
}

RunRequest request_of(const std::vector<std::string>& lines) {
  RunRequest r;
  for (const std::string& line : lines) {
    if (line == kNoVerify) {
      r.confirm = false;
    } else if (line == kReportStatus) {
      r.status = true;
    } else if (const char* v = value_after(line, kBaudDivisor)) {
      r.baud_divisor = std::strtoul(v, nullptr, 10);
    } else if (const char* v = value_after(line, kBusAddress)) {
      r.bus_address = std::strtol(v, nullptr, 16);
    } else if (const char* v = value_after(line, kDeviceLine)) {
      r.device_line = v;
    } else {
      r.commands.push_back(line);
    }
  }
  return r;
}

// Why the run is for another radio than the one on this port, or "": one
// that names another model would switch the display to it and send that
// family's frames to this radio; one at another line speed or bus address
// would set this radio where its owner meant another.
std::string refusal(Station& station, const RunRequest& r) {
  const RadioModel* in_use = find_model_by_code(station.settings.radio_code);
  for (const std::string& c : r.commands) {
    const RadioModel* named = find_model_named(radio_named_by(c).c_str());
    if (named != nullptr && in_use != nullptr && named->code != in_use->code) {
      return std::string("the radio on this port is the ") + in_use->name +
             " of the running Tovril: RADIO=" + named->name + " is not handed over";
    }
  }
  const SettingsRecord& settings = station.settings;
  char why[160];
  if (r.baud_divisor != 0 && r.baud_divisor != settings.baud_divisor) {
    std::snprintf(why, sizeof why,
                  "the radio on this port runs at %lu bit/s in the running Tovril: --baud=%lu is not handed over",
                  settings.baud_divisor != 0 ? kUartClock / settings.baud_divisor : 0, kUartClock / r.baud_divisor);
    return why;
  }
  const long address = settings.radio_code & 0xFF;
  if (r.bus_address >= 0 && family_traits(settings.radio_code).bus_address && r.bus_address != address) {
    std::snprintf(why, sizeof why,
                  "the radio on this port is at CI-V address %02lXh in the running Tovril: --civ-address=%02lX is not "
                  "handed over",
                  address, r.bus_address);
    return why;
  }
  return "";
}

}  // namespace

std::string run_batch(Station& station, const std::vector<std::string>& lines) {
  const RunRequest request = request_of(lines);
  // Nothing printed, status 1, and why on the run's standard error.
  if (std::string why = refusal(station, request); !why.empty())
    return std::string(1, '\0') + "1\ntovril: " + why + "\n";
  // Reports as in batch operation, on the run's own output (not to the
  // operator of the plain lines either).
  HandedOverRun run(station);
  for (const std::string& c : request.commands) {
    execute_command(station, c);
    if (run.ended()) break;
  }
  // As a batch run ends on its own, with -v's line naming the run's port
  // and device before its status.
  if (!run.ended()) {
    if (request.status && !request.device_line.empty()) station.machine().dos().print(request.device_line + "\n");
    end_batch_run(station, request.status, request.confirm);
  }
  return run.output() + '\0' + (run.failed() ? "1" : "0") + "\n";
}

}  // namespace control
