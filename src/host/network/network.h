// The control port on TCP: a listening socket whose clients become sessions
// of the program's control port (control/control_port.h). Every socket is
// non-blocking and waited on with the machine's other host inputs, so that
// no client, however slow or silent, ever holds up the program.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/control_port.h"
#include "host/network/pass_watch.h"
#include "pc/machine.h"
#include "state/station.h"

namespace host {

struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 4532;
};

// "--listen" (nothing after it), or the ADDR:PORT, ADDR, :PORT or [v6]:PORT
// after "--listen="; nullopt for a text that is none of these.
std::optional<ListenAddress> parse_listen_address(const std::string& text);
// The same with the address and port taken when the text leaves them out.
std::optional<ListenAddress> parse_listen_address(const std::string& text, const ListenAddress& defaults);

class ControlListener final : public pc::HostSource, public PassWatcher {
 public:
  // Listens at `address` for `station`'s control port; on failure says why
  // in `problem` and returns nullptr.
  static std::unique_ptr<ControlListener> open(Station& station, const ListenAddress& address,
                                               std::string& problem);
  ~ControlListener() override;
  ControlListener(const ControlListener&) = delete;
  ControlListener& operator=(const ControlListener&) = delete;

  // Listens on a local socket at `path` for batch runs handed over by other
  // Tovrils of this user (a socket of that name left behind is replaced).
  static std::unique_ptr<ControlListener> open_local(Station& station, const std::string& path,
                                                     std::string& problem);

  // The port actually bound (for port 0, the one the system chose).
  int port() const { return port_; }

  // Sends what every session has to send.
  void after_pass(bool between_passes) override;

  int fd() const override { return fd_; }
  void on_ready() override;
  bool wants_input() const override { return machine_.now_us() >= paused_until_us_; }

 private:
  class Client;
  ControlListener(Station& station, int fd, int port, control::Protocol protocol, std::string path = {});
  // Closes the connection of the session, whichever listener took it.
  static void close_client(control::SessionId id);

  Station& station_;
  pc::Machine& machine_;
  int fd_;
  int port_;
  control::Protocol protocol_;
  std::string path_;  // of a local socket, removed at the end
  // Out of descriptors: a waiting connection that cannot be taken would
  // wake every wait, so the listener rests a while.
  uint64_t paused_until_us_ = 0;
  // Clients are kept, once closed, for the next connection: a closed one may
  // still be named in the wait that is under way.
  std::vector<std::unique_ptr<Client>> clients_;
};

// Listens for the program; a problem is told to the operator (nullptr), and
// so is a listening address other than loopback, since the protocol has no
// authentication.
std::unique_ptr<ControlListener> start_control_port(Station& station, const ListenAddress& address);

}  // namespace host
