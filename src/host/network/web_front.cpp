#include "host/network/web_front.h"

#include <unistd.h>

#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <string_view>

#include "host/network/tcp_listen.h"
#include "host/network/web_messages.h"
#include "host/network/web_requests.h"
#include "host/operator/tell_operator.h"
#include "host/options/options.h"
#include "pc/machine.h"
#include "radio/ptt.h"
#include "state/station.h"
#include "timekeeping/macros.h"
#include "web_assets.h"

namespace host::web {

namespace {

namespace http = boost::beast::http;

std::string_view view(boost::beast::string_view s) { return {s.data(), s.size()}; }

// What asio runs at most each time it is polled: every page's read and
// write, a few times over.
constexpr int kHandlersPerPoll = 512;

HttpResponse response(http::status status, const HttpRequest& request, const char* type, std::string body) {
  HttpResponse r{status, request.version()};
  r.set(http::field::content_type, type);
  r.set(http::field::cache_control, "no-store");
  r.body() = std::move(body);
  r.prepare_payload();
  return r;
}

HttpResponse refusal(Verdict verdict, const HttpRequest& request) {
  struct Refusal {
    Verdict verdict;
    http::status status;
    const char* text;
  };
  static constexpr Refusal kRefusals[] = {
      {Verdict::unauthorized, http::status::unauthorized, "This page needs its token: open the address Tovril gave.\n"},
      {Verdict::forbidden, http::status::forbidden, "Not from this page.\n"},
      {Verdict::not_allowed, http::status::method_not_allowed, "The page takes GET only.\n"},
  };
  for (const Refusal& r : kRefusals) {
    if (r.verdict != verdict) continue;
    HttpResponse res = response(r.status, request, "text/plain; charset=utf-8", r.text);
    if (verdict == Verdict::unauthorized) res.set(http::field::www_authenticate, "Bearer");
    if (verdict == Verdict::not_allowed) res.set(http::field::allow, "GET");
    return res;
  }
  return response(http::status::not_found, request, "text/plain; charset=utf-8", "Not found.\n");
}

// The page with its style and script in it: one request fetches all of it,
// so that beyond the loopback only that request carries the token.
std::string assembled_page() {
  std::string page = kWebIndexHtml;
  auto put = [&page](std::string_view mark, std::string_view text) {
    const size_t at = page.find(mark);
    if (at != std::string::npos) page.replace(at, mark.size(), text);
  };
  put("/*PAGE_STYLE*/", kWebPageCss);
  put("/*PAGE_SCRIPT*/", kWebPageJs);
  return page;
}

}  // namespace

std::optional<ListenAddress> parse_http_address(const std::string& text) {
  // Port 0: the system chooses one, and the address told at start names it.
  constexpr std::string_view kAnyPort = ":0";
  if (text.size() >= kAnyPort.size() && std::string_view(text).substr(text.size() - kAnyPort.size()) == kAnyPort) {
    std::optional<ListenAddress> a = parse_listen_address(text.substr(0, text.size() - kAnyPort.size()), kHttpAddress);
    if (a) a->port = 0;
    return a;
  }
  return parse_listen_address(text, kHttpAddress);
}

WebFrontEnd::WebFrontEnd(Station& station, Access access)
    : station_(station), access_(std::move(access)), html_(assembled_page()) {}

std::unique_ptr<WebFrontEnd> WebFrontEnd::open(Station& station, const ListenAddress& address, Access access,
                                               std::string& problem) {
  std::unique_ptr<WebFrontEnd> front(new WebFrontEnd(station, std::move(access)));
  WebFrontEnd* self = front.get();
  front->http_ = HttpServer::open(
      station, address.host, address.port, HttpLimits{},
      [self](ConnectionId connection, const HttpRequest& request, const std::string&, bool) {
        self->on_request(connection, request);
      },
      problem);
  if (front->http_ == nullptr) return nullptr;
  start_watching_passes(self);
  return front;
}

WebFrontEnd::~WebFrontEnd() {
  if (http_ != nullptr) stop_watching_passes(this);
  ending_ = true;
  for (Page& p : pages_) {
    p.socket->close();
    if (p.session >= 0) control::close_session(station_, p.session);
  }
  // The cancelled operations end here, while their sockets are there.
  io_.restart();
  io_.poll();
  pages_.clear();
}

void WebFrontEnd::on_request(ConnectionId connection, const HttpRequest& request) {
  const bool upgrade = boost::beast::websocket::is_upgrade(request);
  const Asked asked{.method = view(request.method_string()),
                    .target = view(request.target()),
                    .host = view(request[http::field::host]),
                    .authorization = view(request[http::field::authorization]),
                    .origin = view(request[http::field::origin]),
                    .websocket = upgrade};
  const Verdict verdict = check_request(access_, asked);
  const std::string_view path = target_path(asked.target);
  if (verdict == Verdict::serve && path == "/ws" && upgrade) return open_page(connection, request);
  if (verdict != Verdict::serve || path != "/") return http_->respond(connection, refusal(verdict, request));
  HttpResponse page = response(http::status::ok, request, "text/html; charset=utf-8", html_);
  // The page is framed by no other site (a PTT button under a decoy), and
  // its address, which may hold the token, goes to no other.
  page.set(http::field::x_frame_options, "DENY");
  page.set("Referrer-Policy", "no-referrer");
  page.set("Content-Security-Policy",
           "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'; "
           "frame-ancestors 'none'");
  http_->respond(connection, std::move(page));
}

void WebFrontEnd::open_page(ConnectionId connection, const HttpRequest& request) {
  std::optional<HttpServer::TakenOver> taken = http_->take_over(connection);
  if (!taken) return;
  // A page sends nothing before its upgrade is answered: bytes that came
  // with the request are no page's.
  control::SessionId session = taken->unread.empty() ? control::open_session(station_, control::Protocol::values) : -1;
  if (session < 0) {
    ::close(taken->fd);
    return;
  }
  Page page;
  page.session = session;
  page.socket = std::make_unique<PageSocket>(io_, station_.machine(), taken->fd, request, *this);
  pages_.push_back(std::move(page));
  if (pages_.back().socket->closed()) {
    end_page(pages_.back());
    return;
  }
  send_macros(pages_.back());
  after_pass(false);
}

WebFrontEnd::Page* WebFrontEnd::page_of(const PageSocket& socket) {
  for (Page& p : pages_) {
    if (p.socket.get() == &socket) return &p;
  }
  return nullptr;
}

void WebFrontEnd::send_macros(Page& page) {
  page.macros = macro_names(station_);
  page.socket->send(macros_message(page.macros));
}

void WebFrontEnd::end_page(Page& page) {
  page.socket->close();
  if (page.session >= 0) control::close_session(station_, page.session);
  page.session = -1;
  page.holding_ptt = false;
}

void WebFrontEnd::message(PageSocket& socket, std::string text) {
  Page* page = page_of(socket);
  if (page == nullptr || page->session < 0) return;
  std::optional<PageRequest> asked = parse_page_request(text);
  if (!asked) return;
  const uint64_t now = station_.machine().now_us();
  switch (asked->kind) {
    case PageRequest::Kind::heartbeat:
      page->heard_us = now;
      return;
    case PageRequest::Kind::macros:
      send_macros(*page);
      return;
    case PageRequest::Kind::ptt:
      page->holding_ptt = asked->on && ptt_line_named(station_);
      page->heard_us = now;
      break;
    default:
      break;
  }
  Translated t = translate(station_, *asked, page->macros);
  if (!t.request) {
    socket.send(answer_message(t.control, t.error));
    return;
  }
  const uint64_t tag = page->next_tag++;
  page->controls[tag] = t.control;
  control::submit(station_, page->session, std::move(*t.request), tag);
}

void WebFrontEnd::closed(PageSocket& socket) {
  if (ending_) return;
  if (Page* page = page_of(socket)) end_page(*page);
}

void WebFrontEnd::poll() {
  // Called again from inside a handler (a request answered at once tells
  // the watchers), it leaves the running poll to go on.
  if (polling_) return;
  polling_ = true;
  io_.restart();
  // A page that sends without end is served in turns: the rest of what it
  // sent waits for the next pass, and the main loop goes on meanwhile.
  int ran = 0;
  while (ran < kHandlersPerPoll && io_.poll_one() != 0) ++ran;
  polling_ = false;
}

void WebFrontEnd::after_pass(bool) {
  if (pushing_) {
    push_again_ = true;
    return;
  }
  pushing_ = true;
  do {
    push_again_ = false;
    poll();
    push();
  } while (push_again_);
  poll();
  pushing_ = false;
  // A page's socket goes once asio has nothing of it left, never from
  // inside one of its own handlers.
  if (!polling_) {
    std::erase_if(pages_, [](const Page& p) { return p.socket->done(); });
  }
}

void WebFrontEnd::push() {
  const uint64_t now = station_.machine().now_us();
  for (Page& p : pages_) {
    // A page that holds PTT and has stopped answering: its transmitter
    // goes off, whatever became of the page.
    if (p.holding_ptt && now - p.heard_us > kHeartbeatTimeoutUs) {
      p.holding_ptt = false;
      release_transmit(station_, p.session);
      p.socket->send(answer_message("ptt", "PTT dropped: the page stopped answering"));
    }
  }
  const PageView shown = page_view(station_);
  for (Page& p : pages_) {
    if (p.session < 0) continue;
    for (control::Answer& a : control::take_answers(station_, p.session)) {
      auto control = p.controls.find(a.tag);
      if (control == p.controls.end()) continue;
      p.socket->send(answer_message(control->second, error_of(control->second, a.reply.status)));
      p.controls.erase(control);
    }
    if (!p.told || *p.told != shown) {
      p.socket->send(view_message(shown));
      p.told = shown;
    }
  }
}

std::unique_ptr<WebFrontEnd> start_web_page(Station& station, const ListenAddress& address) {
  Access access;
  access.needs_token = !is_loopback_name(address.host);
  bool made = false;
  if (access.needs_token) {
    std::optional<std::string> given = host_environment("TOVRIL_HTTP_TOKEN");
    if (given && !given->empty()) {
      access.token = *given;
    } else {
      std::string problem;
      access.token = random_token(problem);
      if (access.token.empty()) {
        tell_operator("tovril: --http: no token for the page (the system's random source: " + problem + ")\n");
        return nullptr;
      }
      made = true;
    }
  }
  std::string problem;
  const std::string shown = shown_address(address.host, address.port);
  std::unique_ptr<WebFrontEnd> front = WebFrontEnd::open(station, address, access, problem);
  if (front == nullptr) {
    tell_operator("tovril: cannot serve the page on " + shown + ": " + problem + "\n");
    return nullptr;
  }
  std::string where = "http://" + shown_address(address.host, front->port()) + "/";
  // A token of the operator's own stays out of the log; one made here is
  // told once, in the address to open.
  if (made) where += "?token=" + access.token;
  if (access.needs_token && !made) where += " (with ?token= and TOVRIL_HTTP_TOKEN)";
  tell_operator("tovril: the browser page is at " + where + "\n");
  return front;
}

}  // namespace host::web
