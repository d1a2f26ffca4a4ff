// The XML-RPC port (--flrig): flrig's protocol on HTTP, for the programs
// that reach a radio only that way (fldigi's rig control, Hamlib's FLRig
// backend behind WSJT-X, JTDX, JS8Call and QLog, WaveLogGate, not1mm).
// Each HTTP connection is a session of values of the control port; the
// method table (control/flrig_methods.h) turns a call into its requests
// and their answers into the call's value.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "control/control_port.h"
#include "control/flrig_methods.h"
#include "host/network/http_server.h"
#include "host/network/network.h"
#include "host/network/pass_watch.h"

class Station;

namespace host {

// Where flrig listens, and so where its clients look for it.
inline const ListenAddress kFlrigAddress{"127.0.0.1", 12345};

class FlrigServer final : public PassWatcher {
 public:
  static std::unique_ptr<FlrigServer> open(Station& station, const ListenAddress& address, std::string& problem);
  ~FlrigServer() override;
  FlrigServer(const FlrigServer&) = delete;
  FlrigServer& operator=(const FlrigServer&) = delete;

  int port() const { return http_->port(); }
  // Answers the calls whose requests the control port has answered.
  void after_pass(bool between_passes) override;

 private:
  explicit FlrigServer(Station& station);
  void on_request(ConnectionId id, const HttpRequest& request);
  void on_closed(ConnectionId id);
  void respond(ConnectionId id, const control::flrig::Result& result);

  struct Client {
    control::SessionId session = -1;
    bool waiting = false;  // a call waits for the control port
    control::flrig::Plan plan;
    std::vector<control::Answer> answers;
  };
  Station& station_;
  std::unique_ptr<HttpServer> http_;
  std::unordered_map<ConnectionId, Client> clients_;
};

// Listens for the program; a problem is told to the operator (nullptr), and
// so is an address other than loopback, since the protocol has no
// authentication.
std::unique_ptr<FlrigServer> start_flrig_port(Station& station, const ListenAddress& address);

}  // namespace host
