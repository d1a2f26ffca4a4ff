// Batch runs handed over to a running Tovril. A Tovril whose main loop runs
// holds its serial device (and the device's lock) for as long as it runs;
// it listens on a local socket named after that device in the user's
// runtime directory. A batch run for the same device connects there, hands
// over its commands, prints what the run printed and ends with its status,
// so that a script keeps working while the display runs.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

class SerialBindings;
class ControlListener;

// The local socket for a serial device, named after its identity (the
// device and inode numbers of the file), so that only what reaches the very
// same device finds it: a link that names another device now, or a name
// that a renumbered adapter took over, does not. In $XDG_RUNTIME_DIR/tovril,
// or in /tmp/tovril-UID (made private to the user) where that is not set;
// nullopt when no private directory can be had.
std::optional<std::string> handoff_socket_path(const struct stat& device);

// The program's two ends of the hand-over for this run: serving once the
// main loop serves, handing over a batch run before start-up. The two are
// the program's hooks (HostHooks); while no Handoff exists they find no
// port and do nothing.
class Handoff {
 public:
  Handoff(pc::Machine& machine, const SerialBindings& serial);
  ~Handoff();
  static void start_serving();
  static std::optional<int> hand_over(const std::vector<std::string>& commands, bool confirm);
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
};

}  // namespace host
