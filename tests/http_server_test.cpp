// The HTTP server of the web front ends, on real loopback sockets with the
// machine's virtual clock: requests however the bytes come, answers in
// order on a kept-alive connection, the limits, and the time-outs counted
// on station time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/network/http_server.h"
#include "host/network/pass_watch.h"
#include "pc/machine.h"
#include "state/station.h"
#include "support/socket_clock.h"

namespace {

namespace http = boost::beast::http;
using std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);

struct Seen {
  host::ConnectionId id;
  std::string target;
  std::string body;
  std::string peer;
  bool loopback;
};

class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest() { pc::set_machine(&machine_); }
  ~HttpServerTest() override {
    for (int fd : clients_) ::close(fd);
    server_.reset();
    pc::set_machine(nullptr);
  }

  // Opens the server; the handler notes each request and answers it at
  // once with its body when `echo`.
  void open(host::HttpLimits limits = {}) {
    std::string problem;
    server_ = host::HttpServer::open(
        station_, "127.0.0.1", 0, limits,
        [this](host::ConnectionId id, const host::HttpRequest& r, const std::string& peer, bool loopback) {
          seen_.push_back({id, std::string(r.target()), r.body(), peer, loopback});
          if (echo_) answer(id, "echo " + r.body());
        },
        problem);
    ASSERT_NE(server_, nullptr) << problem;
  }

  void answer(host::ConnectionId id, const std::string& body) {
    host::HttpResponse response{http::status::ok, 11};
    response.body() = body;
    server_->respond(id, std::move(response));
  }

  int connect_client() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server_->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    clients_.push_back(fd);
    serve();
    return fd;
  }

  void send_text(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    serve();
  }

  // A pass of the main loop: the sockets are served, a millisecond of
  // station time goes by, and the watchers run.
  void serve(uint64_t us = 1000) {
    machine_.wait_us(us);
    host::after_pass(true);
  }

  // Reads one response from the client, serving meanwhile; nullopt when
  // the server closed the connection first.
  std::optional<http::response<http::string_body>> read_response(int fd) {
    http::response_parser<http::string_body> parser;
    std::string& in = unread_[fd];
    auto until = steady_clock::now() + kDeadline;
    while (steady_clock::now() < until) {
      boost::beast::error_code ec;
      while (!in.empty() && !parser.is_done()) {
        size_t used = parser.put(boost::asio::buffer(in.data(), in.size()), ec);
        in.erase(0, used);
        if (ec || used == 0) break;
      }
      if (parser.is_done()) return parser.release();
      if (ec && ec != http::error::need_more) return std::nullopt;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        in.append(buffer, static_cast<size_t>(n));
      }
      serve();
    }
    ADD_FAILURE() << "no response in time";
    return std::nullopt;
  }

  // Whether the server has closed the connection (what it sent before
  // is read away).
  bool closed(int fd) {
    serve();
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return false;
      char buffer[4096];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return true;
    }
  }

  static std::string post(const std::string& body, const std::string& extra = "") {
    return "POST /RPC2 HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  // The request without its body of `body_size` bytes.
  static std::string head_of(const std::string& request, size_t body_size) {
    return request.substr(0, request.size() - body_size);
  }

  // Whether the server has sent the client anything it has not read.
  bool bytes_waiting(int fd) {
    serve();
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 || !unread_[fd].empty();
  }

  pc::Machine machine_{std::make_unique<testing_support::SocketClock>()};
  Station station_{machine_};
  std::unique_ptr<host::HttpServer> server_;
  std::vector<Seen> seen_;
  bool echo_ = true;
  std::vector<int> clients_;
  std::map<int, std::string> unread_;
};

TEST_F(HttpServerTest, ARequestSplitAcrossManyReadsIsOneRequest) {
  open();
  int fd = connect_client();
  std::string request = post("<methodCall>split</methodCall>");
  for (char c : request) send_text(fd, std::string(1, c));
  auto response = read_response(fd);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->result(), http::status::ok);
  EXPECT_EQ(response->body(), "echo <methodCall>split</methodCall>");
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].target, "/RPC2");
  EXPECT_EQ(seen_[0].peer, "127.0.0.1");
  EXPECT_TRUE(seen_[0].loopback);
}

TEST_F(HttpServerTest, TwoRequestsInOneReadAreAnsweredInOrderOnOneConnection) {
  echo_ = false;
  open();
  int fd = connect_client();
  send_text(fd, post("first") + post("second"));
  // The second waits until the first is answered.
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].body, "first");
  answer(seen_[0].id, "one");
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].body, "second");
  EXPECT_EQ(seen_[1].id, seen_[0].id);
  answer(seen_[1].id, "two");
  auto first = read_response(fd);
  auto second = read_response(fd);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body(), "one");
  EXPECT_EQ(second->body(), "two");
  EXPECT_TRUE(second->keep_alive());
  EXPECT_FALSE(closed(fd));
}

TEST_F(HttpServerTest, AnAnswerCanComeLater) {
  echo_ = false;
  open();
  int fd = connect_client();
  send_text(fd, post("wait for the radio"));
  for (int i = 0; i < 20; ++i) serve(100000);
  ASSERT_EQ(seen_.size(), 1u);
  answer(seen_[0].id, "acknowledged");
  auto response = read_response(fd);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body(), "acknowledged");
  // An answer to nothing asked, or to a connection gone, goes nowhere.
  answer(seen_[0].id, "again");
  answer(12345, "nobody");
  EXPECT_FALSE(closed(fd));
}

TEST_F(HttpServerTest, ConnectionCloseAndHttp10EndTheConnectionAfterTheAnswer) {
  const std::string requests[] = {
      post("x", "Connection: close\r\n"),
      "GET / HTTP/1.0\r\n\r\n",
  };
  open();
  for (const std::string& request : requests) {
    int fd = connect_client();
    send_text(fd, request);
    auto response = read_response(fd);
    ASSERT_TRUE(response) << request;
    EXPECT_FALSE(response->keep_alive()) << request;
    EXPECT_TRUE(closed(fd)) << request;
  }
  EXPECT_EQ(server_->connections(), 0u);
}

TEST_F(HttpServerTest, WhatIsTooBigOrNoHttpIsRefusedWithoutTheHandler) {
  struct Case {
    const char* name;
    std::string bytes;
    http::status status;
  };
  host::HttpLimits limits;
  limits.max_header_bytes = 1024;
  limits.max_body_bytes = 4096;
  const Case cases[] = {
      {"head", "GET / HTTP/1.1\r\nX-Long: " + std::string(2000, 'a') + "\r\n\r\n",
       http::status::request_header_fields_too_large},
      {"head without end", "GET / HTTP/1.1\r\nX-Long: " + std::string(2000, 'a'),
       http::status::request_header_fields_too_large},
      {"body", post(std::string(5000, 'b')), http::status::payload_too_large},
      // Refused at once, not told to send the body it asks to send.
      {"body asked to continue", head_of(post(std::string(5000, 'b'), "Expect: 100-continue\r\n"), 5000),
       http::status::payload_too_large},
      {"no http", "rig.get_vfo\r\n\r\n", http::status::bad_request},
  };
  open(limits);
  for (const Case& c : cases) {
    int fd = connect_client();
    send_text(fd, c.bytes);
    auto response = read_response(fd);
    ASSERT_TRUE(response) << c.name;
    EXPECT_EQ(response->result(), c.status) << c.name;
    EXPECT_TRUE(closed(fd)) << c.name;
  }
  EXPECT_TRUE(seen_.empty());
}

// A client that asks to be told before it sends the body (curl's "Expect:
// 100-continue" for a large body) is told "100 Continue" once the head is
// in, for each request of a kept-alive connection; the handler has the
// request once the body is in.
TEST_F(HttpServerTest, AClientExpectingContinueIsToldOnceItsHeadIsIn) {
  const std::string body(2000, 'x');
  const struct {
    const char* name;
    std::string request;
    bool interim;
    int requests;  // on the one connection
  } cases[] = {
      {"asked", post(body, "Expect: 100-continue\r\n"), true, 2},
      {"asked in capitals", post(body, "Expect: 100-Continue\r\n"), true, 1},
      {"not asked", post(body), false, 1},
      // An HTTP/1.0 client knows no interim answer.
      {"HTTP/1.0", "POST /RPC2 HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 2000\r\n\r\n" + body, false, 1},
  };
  open();
  for (const auto& c : cases) {
    int fd = connect_client();
    for (int i = 0; i < c.requests; ++i) {
      seen_.clear();
      send_text(fd, head_of(c.request, body.size()));
      if (c.interim) {
        auto interim = read_response(fd);
        ASSERT_TRUE(interim) << c.name;
        EXPECT_EQ(interim->result(), http::status::continue_) << c.name;
        EXPECT_EQ(interim->version(), 11u) << c.name;
      }
      EXPECT_FALSE(bytes_waiting(fd)) << c.name << ": nothing more before the body";
      EXPECT_TRUE(seen_.empty()) << c.name;
      send_text(fd, body);
      auto response = read_response(fd);
      ASSERT_TRUE(response) << c.name;
      EXPECT_EQ(response->result(), http::status::ok) << c.name;
      EXPECT_EQ(response->body(), "echo " + body) << c.name;
    }
  }
  // A body sent with the head, as a client that asks but does not wait
  // may: the final answer alone.
  int fd = connect_client();
  send_text(fd, post(body, "Expect: 100-continue\r\n"));
  auto response = read_response(fd);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->result(), http::status::ok);
  EXPECT_FALSE(bytes_waiting(fd));
}

TEST_F(HttpServerTest, AHeadNotInByTheTimeOutIsClosedOnStationTime) {
  host::HttpLimits limits;
  limits.header_timeout_us = 10'000'000;
  limits.idle_timeout_us = 60'000'000;
  open(limits);
  int silent = connect_client();
  int slow = connect_client();
  send_text(slow, "POST /RPC2 HTTP/1.1\r\nHost: loc");
  serve(9'900'000);
  EXPECT_FALSE(closed(silent));
  EXPECT_FALSE(closed(slow));
  serve(200'000);
  EXPECT_TRUE(closed(silent));
  EXPECT_TRUE(closed(slow));
  EXPECT_TRUE(seen_.empty());

  // Kept alive after an answer, a connection has the idle time; the next
  // request's head has its own time from its first byte.
  int kept = connect_client();
  send_text(kept, post("a"));
  ASSERT_TRUE(read_response(kept));
  serve(30'000'000);
  EXPECT_FALSE(closed(kept));
  send_text(kept, "POST /RPC2 HTTP/1.1\r\n");
  serve(9'000'000);
  EXPECT_FALSE(closed(kept));
  serve(1'100'000);
  EXPECT_TRUE(closed(kept));

  int idle = connect_client();
  send_text(idle, post("b"));
  ASSERT_TRUE(read_response(idle));
  serve(59'000'000);
  EXPECT_FALSE(closed(idle));
  serve(1'100'000);
  EXPECT_TRUE(closed(idle));
}

TEST_F(HttpServerTest, ConnectionsBeyondTheCapAreClosedAtOnce) {
  host::HttpLimits limits;
  limits.max_connections = 2;
  open(limits);
  int a = connect_client();
  int b = connect_client();
  int c = connect_client();
  EXPECT_TRUE(closed(c));
  EXPECT_EQ(server_->connections(), 2u);
  for (int fd : {a, b}) {
    send_text(fd, post("in"));
    ASSERT_TRUE(read_response(fd));
  }
  // A place that is free again takes the next one.
  ::shutdown(a, SHUT_WR);
  EXPECT_TRUE(closed(a));
  int d = connect_client();
  send_text(d, post("next"));
  auto response = read_response(d);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body(), "echo next");
}

TEST_F(HttpServerTest, AClientThatHalfClosesIsStillAnswered) {
  open();
  int fd = connect_client();
  std::string request = post("last words");
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ::shutdown(fd, SHUT_WR);
  auto response = read_response(fd);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body(), "echo last words");
  EXPECT_TRUE(closed(fd));
}

TEST_F(HttpServerTest, TheHandlerTakesTheConnectionOverWithTheBytesPastTheRequest) {
  std::optional<host::HttpServer::TakenOver> taken;
  std::string problem;
  server_ = host::HttpServer::open(
      station_, "127.0.0.1", 0, {},
      [&](host::ConnectionId id, const host::HttpRequest&, const std::string&, bool) {
        taken = server_->take_over(id);
      },
      problem);
  ASSERT_NE(server_, nullptr) << problem;
  int fd = connect_client();
  send_text(fd, "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n\r\n\x81\x05hello");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->unread, "\x81\x05hello");
  EXPECT_EQ(server_->connections(), 0u);
  // The socket is the handler's now: the server neither reads it nor
  // closes it.
  send_text(fd, "more");
  char buffer[16];
  EXPECT_EQ(::recv(taken->fd, buffer, sizeof buffer, MSG_DONTWAIT), 4);
  ::close(taken->fd);
  EXPECT_TRUE(closed(fd));
}

}  // namespace
