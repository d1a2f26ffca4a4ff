// HTTP/1.1 for the host's front ends that speak it (the XML-RPC port, the
// browser page): a listening socket and its connections, non-blocking and
// waited on by the machine's one poll, with Boost.Beast's parser taking the
// bytes as they come and its serializer writing the answers. Requests of a
// connection go to the handler one at a time, in order; the next is read
// once the last is answered, so answers never overtake each other. The
// server knows nothing of what is asked: peer checks belong to the handler.
#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/network/pass_watch.h"
#include "pc/clock.h"

class Station;
namespace pc {
class Machine;
}

namespace host {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;
using ConnectionId = uint64_t;

struct HttpLimits {
  size_t max_connections = 64;              // beyond them a new one is closed at once
  uint64_t header_timeout_us = 10'000'000;  // the request's head must be in by then
  uint64_t idle_timeout_us = 300'000'000;   // a kept-alive connection with nothing asked
  size_t max_header_bytes = 8 * 1024;
  size_t max_body_bytes = 1024 * 1024;
};

class HttpServer final : public pc::HostSource, public PassWatcher {
 public:
  // Called for every complete request, in order per connection; the
  // handler answers now or later with respond() (a request waits for the
  // radio). HTTP/1.1 keep-alive as the request asks.
  using Handler = std::function<void(ConnectionId, const HttpRequest&, const std::string& peer_address,
                                     bool peer_is_loopback)>;
  // Listens at `host`:`port` (port 0: the system chooses); on failure says
  // why in `problem` and returns nullptr.
  static std::unique_ptr<HttpServer> open(Station& station, const std::string& host, int port, HttpLimits limits,
                                          Handler handler, std::string& problem);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }  // the bound port (port 0: the one the system chose)
  // The answer to the connection's request; its version and keep-alive are
  // the request's, its length is set here. A connection that is gone, or
  // has no request waiting, takes nothing.
  void respond(ConnectionId id, HttpResponse response);
  // The handler takes the connection out of HTTP (a WebSocket upgrade):
  // the socket's descriptor (the server no longer owns or polls it) and
  // any bytes already read past the request.
  struct TakenOver {
    int fd;
    std::string unread;
  };
  std::optional<TakenOver> take_over(ConnectionId id);
  void close(ConnectionId id);
  // Told when a connection ends, however it ends (the peer went, a time
  // ran out, close()), but not when the handler took it over; a front end
  // that keeps something per connection lets it go here.
  using Closed = std::function<void(ConnectionId)>;
  void on_closed(Closed closed) { closed_ = std::move(closed); }

  // Connections open now (taken over ones not counted).
  size_t connections() const;

  // The listening socket: takes the new connections.
  int fd() const override { return fd_; }
  void on_ready() override;
  bool wants_input() const override;
  // Ends the connections whose time is up.
  void after_pass(bool between_passes) override;

 private:
  class Connection;
  HttpServer(Station& station, int fd, int port, HttpLimits limits, Handler handler);
  Connection* find(ConnectionId id) const;

  pc::Machine& machine_;
  int fd_;
  int port_;
  HttpLimits limits_;
  Handler handler_;
  Closed closed_;
  ConnectionId next_id_ = 1;
  // Out of descriptors: the listener rests a while rather than wake every
  // wait for a connection it cannot take.
  uint64_t paused_until_us_ = 0;
  // Connections are kept once closed, for the next one: a closed one may
  // still be named in the wait under way.
  std::vector<std::unique_ptr<Connection>> places_;
  std::unordered_map<ConnectionId, Connection*> open_;
};

}  // namespace host
