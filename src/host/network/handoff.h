// Batch runs handed over to a running Tovril. A Tovril whose main loop runs
// holds its serial device (and the device's lock) for as long as it runs;
// while it holds it, it listens on a local socket named after that device
// (handoff_place.h). A batch run for the same device connects there, hands
// over its commands, prints what the run printed and ends with its status,
// so that a script keeps working while the display runs.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "state/station.h"

namespace host {

class SerialBindings;
class SerialTrace;

// The program's two ends of the hand-over for this run: serving once the
// main loop serves, handing over a batch run before start-up. The two are
// the program's hooks (HostHooks); while no Handoff exists they find no
// port and do nothing.
class Handoff {
 public:
  // `trace`: the run's serial trace (--trace), which is told when the run
  // is handed over, since the bytes then go on the wire in another process.
  // `name_device` (-v): a status handed over comes after the line naming
  // this run's port and device, as the run's own would.
  Handoff(Station& station, const SerialBindings& serial, SerialTrace* trace = nullptr, bool name_device = false);
  ~Handoff();
  static void start_serving();
  static std::optional<int> hand_over(Station& station, const std::vector<std::string>& commands, bool confirm);
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
};

}  // namespace host
