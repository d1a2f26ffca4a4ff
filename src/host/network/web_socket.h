// One browser page's WebSocket, once the HTTP server has handed its
// connection over: Boost.Beast's WebSocket stream on an asio socket that
// holds the connection's descriptor. The program has one main loop and no
// threads, so the asio context never blocks: the socket is one of the
// machine's host sources, and the context is polled (io_context::poll)
// when the socket is ready and after every pass.
#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <string>

#include "host/network/http_server.h"
#include "pc/clock.h"

namespace pc {
class Machine;
}

namespace host::web {

class PageSocket final : public pc::HostSource {
 public:
  class Events {
   public:
    virtual ~Events() = default;
    virtual void message(PageSocket& socket, std::string text) = 0;
    // The page is gone (closed, broken, or it sent what no page sends).
    virtual void closed(PageSocket& socket) = 0;
    // Runs what asio has ready.
    virtual void poll() = 0;
  };

  // Answers `request`, the upgrade the page asked for on `fd`, and from
  // then on reads the page's messages.
  PageSocket(boost::asio::io_context& io, pc::Machine& machine, int fd, const HttpRequest& request,
             Events& events);
  ~PageSocket() override;
  PageSocket(const PageSocket&) = delete;
  PageSocket& operator=(const PageSocket&) = delete;

  // A message to the page, after those before it.
  void send(std::string text);
  // Ends the connection; the object stays until `done` (asio still holds
  // its operations, which end as cancelled).
  void close();
  bool closed() const { return closed_; }
  bool done() const { return closed_ && operations_ == 0; }

  int fd() const override;
  void on_ready() override { events_.poll(); }
  bool wants_input() const override { return !closed_; }
  bool wants_output() const override { return writing_; }

 private:
  void read_next();
  void write_next();
  void fail();

  pc::Machine& machine_;
  Events& events_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  HttpRequest request_;  // the upgrade, until it is answered
  boost::beast::flat_buffer incoming_;
  std::deque<std::string> outgoing_;
  bool open_ = false;  // the handshake is done
  bool writing_ = false;
  bool closed_ = false;
  int operations_ = 0;  // asio's, still to complete
  int fd_ = -1;
};

}  // namespace host::web
