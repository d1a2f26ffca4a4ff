#include "host/network/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>

#include <cerrno>
#include <sstream>

#include "host/network/tcp_listen.h"
#include "pc/machine.h"
#include "state/station.h"

namespace host {

namespace http = boost::beast::http;

namespace {

// How much is taken from a socket at a time.
constexpr size_t kReadChunk = 16 * 1024;

// The peer as text (an IPv4 peer of a dual-stack socket as its IPv4
// address) and whether it is this machine's loopback.
std::pair<std::string, bool> describe_peer(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    return {text, (ntohl(v4.sin_addr.s_addr) >> 24) == 127};
  }
  if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
      ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
      return {text, v6.sin6_addr.s6_addr[12] == 127};
    }
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    return {text, IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr) != 0};
  }
  return {"", false};
}

// What the server answers itself, for a request it cannot take.
struct Refusal {
  http::error error;
  http::status status;
};
constexpr Refusal kRefusals[] = {
    {http::error::header_limit, http::status::request_header_fields_too_large},
    {http::error::body_limit, http::status::payload_too_large},
};

http::status refusal_status(const boost::beast::error_code& ec) {
  for (const Refusal& r : kRefusals) {
    if (ec == r.error) return r.status;
  }
  return http::status::bad_request;
}

}  // namespace

class HttpServer::Connection final : public pc::HostSource {
 public:
  explicit Connection(HttpServer& server) : server_(server), machine_(server.machine_) {}
  ~Connection() override { shut(); }

  bool is_open() const { return fd_ >= 0; }

  void attach(int fd, ConnectionId id, std::pair<std::string, bool> peer) {
    fd_ = fd;
    id_ = id;
    peer_ = std::move(peer.first);
    loopback_ = peer.second;
    in_.clear();
    out_.clear();
    parser_.reset();
    awaiting_ = close_after_ = input_ended_ = in_pump_ = false;
    keep_alive_ = true;
    version_ = 11;
    last_progress_us_ = machine_.now_us();
    head_since_us_ = last_progress_us_;
    machine_.add_source(this);
  }

  int fd() const override { return fd_; }
  bool wants_input() const override {
    const HttpLimits& l = server_.limits_;
    return fd_ >= 0 && !input_ended_ && !close_after_ && in_.size() < l.max_header_bytes + l.max_body_bytes;
  }
  bool wants_output() const override { return fd_ >= 0 && !out_.empty(); }

  void on_ready() override {
    if (fd_ < 0) return;
    // The place may have been taken by another connection since the poll
    // that named it: ask the socket itself.
    pollfd p{fd_, static_cast<short>(POLLIN | POLLOUT), 0};
    if (::poll(&p, 1, 0) < 0) return;
    if ((p.revents & POLLOUT) && !out_.empty()) flush();
    if (fd_ >= 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) && wants_input()) read();
    if (fd_ >= 0) pump();
  }

  void respond(HttpResponse response) {
    if (fd_ < 0 || !awaiting_) return;
    awaiting_ = false;
    response.version(version_);
    response.keep_alive(keep_alive_);
    response.prepare_payload();
    queue(response);
    if (!keep_alive_) close_after_ = true;
    if (!in_.empty()) head_since_us_ = machine_.now_us();
    flush();
    pump();
  }

  std::optional<TakenOver> take_over() {
    if (fd_ < 0) return std::nullopt;
    flush();
    if (fd_ < 0 || !out_.empty()) return std::nullopt;
    TakenOver taken{fd_, std::move(in_)};
    machine_.remove_source(this);
    fd_ = -1;
    free_place();
    return taken;
  }

  // Closes the connection, whatever it was doing.
  void shut() {
    if (fd_ < 0) return;
    machine_.remove_source(this);
    // Our side first, then what the peer still sends is read away: a
    // socket closed with bytes unread resets the connection, and the reset
    // can overtake the last answer on its way.
    ::shutdown(fd_, SHUT_WR);
    char buffer[4096];
    for (int i = 0; i < 16 && ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd_);
    fd_ = -1;
    ConnectionId id = id_;
    free_place();
    if (server_.closed_) server_.closed_(id);
  }

  // Ends a connection whose time is up: a head that did not come in
  // time, or a connection with nothing asked for too long.
  void check_time(uint64_t now_us) {
    if (fd_ < 0 || awaiting_) return;
    const HttpLimits& l = server_.limits_;
    // A new connection has its head's time from the start; a kept-alive
    // one from the first byte of its next request.
    bool reading_head = parser_ ? !parser_->is_header_done() : !in_.empty() || served_ == 0;
    uint64_t deadline = reading_head ? head_since_us_ + l.header_timeout_us : last_progress_us_ + l.idle_timeout_us;
    if (now_us >= deadline) shut();
  }

 private:
  void free_place() {
    server_.open_.erase(id_);
    id_ = 0;
    served_ = 0;
    in_.clear();
    out_.clear();
    parser_.reset();
    awaiting_ = false;
  }

  void read() {
    const HttpLimits& l = server_.limits_;
    char buffer[kReadChunk];
    while (fd_ >= 0 && wants_input()) {
      size_t room = l.max_header_bytes + l.max_body_bytes - in_.size();
      ssize_t n = ::recv(fd_, buffer, std::min(room, sizeof buffer), MSG_DONTWAIT);
      if (n > 0) {
        // The first byte of a request after a kept-alive answer starts its
        // head's time.
        if (in_.empty() && !parser_ && !awaiting_) head_since_us_ = machine_.now_us();
        in_.append(buffer, static_cast<size_t>(n));
        last_progress_us_ = machine_.now_us();
        continue;
      }
      if (n == 0) {
        // Closed or half-closed: what it asked is still answered.
        input_ended_ = true;
      } else if (errno == EINTR) {
        continue;
      } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        shut();
      }
      return;
    }
  }

  // Hands the next complete request to the handler, if none is with it.
  void pump() {
    if (in_pump_) return;
    in_pump_ = true;
    while (fd_ >= 0 && !awaiting_ && !close_after_ && !in_.empty()) {
      if (!parser_) {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits_.max_header_bytes));
        parser_->body_limit(server_.limits_.max_body_bytes);
        parser_->eager(true);
        continued_ = false;
      }
      boost::beast::error_code ec;
      while (!parser_->is_done()) {
        size_t used = parser_->put(boost::asio::buffer(in_.data(), in_.size()), ec);
        in_.erase(0, used);
        if (ec == http::error::need_more) {
          ec = {};
          break;
        }
        if (ec || used == 0) break;
      }
      if (ec) {
        refuse(refusal_status(ec));
        break;
      }
      if (!parser_->is_done()) {
        continue_if_asked();
        break;
      }
      HttpRequest request = parser_->release();
      parser_.reset();
      awaiting_ = true;
      ++served_;
      keep_alive_ = request.keep_alive();
      version_ = request.version();
      ConnectionId id = id_;
      server_.handler_(id, request, peer_, loopback_);
      if (id_ != id) break;  // the handler closed it or took it over
    }
    in_pump_ = false;
    // A client that has sent all it will and has been answered is done;
    // so is one whose last request can no longer be completed.
    if (fd_ >= 0 && input_ended_ && !awaiting_ && out_.empty()) shut();
  }

  // A client that sends "Expect: 100-continue" holds the body back until
  // it is told to go on (curl for about a second, then it sends anyway):
  // once the head is in, it is told, once a request. A body the limits
  // cannot take has had its final answer already (the parser refuses a
  // Content-Length over them with the head). An HTTP/1.0 client cannot
  // take the interim answer, and its expectation is ignored.
  void continue_if_asked() {
    if (continued_ || !parser_->is_header_done()) return;
    const HttpRequest& head = parser_->get();
    if (head.version() < 11 || !boost::beast::iequals(head[http::field::expect], "100-continue")) return;
    continued_ = true;
    queue(HttpResponse{http::status::continue_, 11});
    flush();
  }

  // Answers a request the server cannot take, and closes.
  void refuse(http::status status) {
    HttpResponse response{status, parser_ && parser_->is_header_done() ? parser_->get().version() : 11u};
    response.set(http::field::content_type, "text/plain");
    response.body() = std::string(http::obsolete_reason(status)) + "\n";
    response.keep_alive(false);
    response.prepare_payload();
    parser_.reset();
    in_.clear();
    queue(response);
    close_after_ = true;
    flush();
  }

  void queue(const HttpResponse& response) {
    std::ostringstream text;
    text << response;
    out_ += text.str();
  }

  void flush() {
    while (fd_ >= 0 && !out_.empty()) {
      ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        shut();
        return;
      }
      out_.erase(0, static_cast<size_t>(n));
      last_progress_us_ = machine_.now_us();
    }
    if (fd_ >= 0 && close_after_ && out_.empty()) shut();
  }

  HttpServer& server_;
  pc::Machine& machine_;
  int fd_ = -1;
  ConnectionId id_ = 0;
  std::string peer_;
  bool loopback_ = false;
  std::string in_;   // read, not yet parsed
  std::string out_;  // answers the socket has not taken yet
  std::optional<http::request_parser<http::string_body>> parser_;
  bool awaiting_ = false;     // a request is with the handler
  bool keep_alive_ = true;    // of that request
  unsigned version_ = 11;     // of that request
  bool close_after_ = false;  // once the answer is out
  bool input_ended_ = false;  // the peer sends no more
  bool in_pump_ = false;
  bool continued_ = false;    // the request under way was told 100 Continue
  uint64_t served_ = 0;  // requests handed to the handler
  uint64_t head_since_us_ = 0;
  uint64_t last_progress_us_ = 0;
};

std::unique_ptr<HttpServer> HttpServer::open(Station& station, const std::string& host, int port, HttpLimits limits,
                                             Handler handler, std::string& problem) {
  int bound = port;
  int fd = open_tcp_listener(host, port, bound, problem);
  if (fd < 0) return nullptr;
  return std::unique_ptr<HttpServer>(new HttpServer(station, fd, bound, limits, std::move(handler)));
}

HttpServer::HttpServer(Station& station, int fd, int port, HttpLimits limits, Handler handler)
    : machine_(station.machine()), fd_(fd), port_(port), limits_(limits), handler_(std::move(handler)) {
  machine_.add_source(this);
  start_watching_passes(this);
}

HttpServer::~HttpServer() {
  stop_watching_passes(this);
  machine_.remove_source(this);
  closed_ = nullptr;  // the front end goes first: nothing is told of its end
  places_.clear();
  ::close(fd_);
}

HttpServer::Connection* HttpServer::find(ConnectionId id) const {
  auto it = open_.find(id);
  return it == open_.end() ? nullptr : it->second;
}

void HttpServer::respond(ConnectionId id, HttpResponse response) {
  if (Connection* c = find(id)) c->respond(std::move(response));
}

std::optional<HttpServer::TakenOver> HttpServer::take_over(ConnectionId id) {
  Connection* c = find(id);
  return c == nullptr ? std::nullopt : c->take_over();
}

void HttpServer::close(ConnectionId id) {
  if (Connection* c = find(id)) c->shut();
}

size_t HttpServer::connections() const { return open_.size(); }

bool HttpServer::wants_input() const { return machine_.now_us() >= paused_until_us_; }

void HttpServer::on_ready() {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) paused_until_us_ = machine_.now_us() + 100000;
      return;  // none waiting (or a client that left at once)
    }
    if (open_.size() >= limits_.max_connections) {
      ::close(fd);
      continue;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Connection* place = nullptr;
    for (auto& c : places_) {
      if (!c->is_open()) {
        place = c.get();
        break;
      }
    }
    if (place == nullptr) {
      places_.push_back(std::make_unique<Connection>(*this));
      place = places_.back().get();
    }
    ConnectionId id = next_id_++;
    open_[id] = place;
    place->attach(fd, id, describe_peer(peer));
  }
}

void HttpServer::after_pass(bool) {
  uint64_t now = machine_.now_us();
  std::vector<Connection*> now_open;
  now_open.reserve(open_.size());
  for (auto& [id, c] : open_) now_open.push_back(c);
  for (Connection* c : now_open) c->check_time(now);
}

}  // namespace host
