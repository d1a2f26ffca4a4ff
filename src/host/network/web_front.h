// The browser page (--http): one page and a WebSocket per open page, on the
// program's HTTP server. Each WebSocket is a values session of the shared
// radio (control/control_port.h): its sets wait their turn with every other
// client's, and after every pass each page is sent what changed on the
// radio, at the keys or by another client.
#pragma once
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/control_port.h"
#include "host/network/http_server.h"
#include "host/network/network.h"
#include "host/network/pass_watch.h"
#include "host/network/web_access.h"
#include "host/network/web_socket.h"
#include "host/network/web_view.h"

class Station;

namespace host::web {

// Where the page is served unless told: the loopback, so that only this
// machine (and an SSH tunnel to it) reaches it.
constexpr int kDefaultPort = 8744;
inline const ListenAddress kHttpAddress{"127.0.0.1", kDefaultPort};
// PTT from a page drops when its heartbeat has not come for this long
// while it holds PTT (the page sends one every half second).
constexpr uint64_t kHeartbeatTimeoutUs = 2'000'000;

class WebFrontEnd final : public PassWatcher, public PageSocket::Events {
 public:
  static std::unique_ptr<WebFrontEnd> open(Station& station, const ListenAddress& address, Access access,
                                           std::string& problem);
  ~WebFrontEnd() override;
  WebFrontEnd(const WebFrontEnd&) = delete;
  WebFrontEnd& operator=(const WebFrontEnd&) = delete;

  int port() const { return http_->port(); }

  void after_pass(bool between_passes) override;

 private:
  struct Page {
    std::unique_ptr<PageSocket> socket;
    control::SessionId session = -1;
    std::optional<PageView> told;
    std::vector<std::string> macros;  // the list it was sent
    std::map<uint64_t, std::string> controls;  // by tag: the control a request came from
    uint64_t next_tag = 1;
    bool holding_ptt = false;
    uint64_t heard_us = 0;  // its last heartbeat or PTT press
  };

  WebFrontEnd(Station& station, Access access);
  void on_request(ConnectionId connection, const HttpRequest& request);
  void open_page(ConnectionId connection, const HttpRequest& request);
  Page* page_of(const PageSocket& socket);
  void send_macros(Page& page);
  void end_page(Page& page);
  // Sends each page its answers and what changed since it was last told.
  void push();

  void message(PageSocket& socket, std::string text) override;
  void closed(PageSocket& socket) override;
  void poll() override;

  Station& station_;
  Access access_;
  std::string html_;  // the page, its script and style in it
  boost::asio::io_context io_{1};
  std::vector<Page> pages_;
  std::unique_ptr<HttpServer> http_;
  bool polling_ = false;
  bool pushing_ = false;
  bool push_again_ = false;  // a pass was seen while the pages were being told
  bool ending_ = false;
};

// "--http" (nothing after it) or the ADDR:PORT, ADDR, :PORT or [v6]:PORT
// after "--http=", at kDefaultPort unless told (port 0: one the system
// chooses); nullopt for a text that is none of these.
std::optional<ListenAddress> parse_http_address(const std::string& text);

// Serves the page for the program: beyond the loopback with the token of
// TOVRIL_HTTP_TOKEN, or one made at random and told to the operator with the
// address to open. A problem is told to the operator (nullptr).
std::unique_ptr<WebFrontEnd> start_web_page(Station& station, const ListenAddress& address);

}  // namespace host::web
