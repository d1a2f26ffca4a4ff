// The browser page of the built program, headless against a simulated
// radio, asked by plain sockets as any client could: the token beyond the
// loopback, GET only and changing nothing, and the WebSocket refused to a
// foreign page.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/background_binary.h"
#include "support/program_fixture.h"

namespace {

using testing_support::BackgroundTovril;
using testing_support::TcpClient;

constexpr char kUpgrade[] =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\n";

class WebPageBinaryTest : public testing_support::ProgramTest {
 protected:
  // Starts the program with the page at `address` (its port the system's
  // choice) and the control port on a free one; waits for the page's
  // address on standard error.
  void start(const std::string& address, std::map<std::string, std::string> env = {},
             const std::vector<std::string>& options = {}) {
    listen_port_ = testing_support::free_tcp_port();
    ASSERT_GT(listen_port_, 0);
    env["TOVRIL_COM1"] = "sim";
    std::vector<std::string> args{"--http=" + address + ":0", "--listen=127.0.0.1:" + std::to_string(listen_port_),
                                  "--trace=trace", "RADIO=IC-735"};
    args.insert(args.begin(), options.begin(), options.end());
    program_ = std::make_unique<BackgroundTovril>(args, dir(), env);
    const std::regex told("the browser page is at http://[^ ]*:([0-9]+)/(\\?token=([0-9a-f]+))?");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::smatch m;
    std::string errors;
    while (!std::regex_search(errors = program_->errors(), m, told)) {
      ASSERT_TRUE(program_->running()) << errors;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << errors;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    page_port_ = std::stoi(m[1]);
    made_token_ = m[3];
    TcpClient probe(listen_port_, 60000);
    ASSERT_TRUE(probe.connected());
  }
  // One request on its own connection; the status line of the answer.
  std::string status_of(const std::string& head, const std::string& host = "127.0.0.1", const std::string& body = "") {
    TcpClient c(page_port_, 60000);
    EXPECT_TRUE(c.connected());
    c.send(head + "Host: " + host + ":" + std::to_string(page_port_) + "\r\nConnection: close\r\n\r\n" + body);
    // The status line: a connection kept alive (an upgrade's) is not
    // waited on to close.
    std::string answer = first_line(c, "\r\n");
    return answer.substr(0, answer.find("\r\n"));
  }
  // What comes until `end` has come (or the peer closes).
  static std::string first_line(TcpClient& c, const std::string& end) {
    std::string answer;
    while (answer.find(end) == std::string::npos) {
      std::string more = c.read(1, 60000);
      if (more.empty()) break;
      answer += more;
    }
    return answer;
  }
  // One line to the control port, and its answer line.
  std::string ask(const std::string& line) {
    TcpClient c(listen_port_, 60000);
    c.send(line + "\n");
    return first_line(c, "\n");
  }
  std::string trace() const { return read_file("trace"); }
  // Waits until the trace holds `text` after `from` (its offset), up to
  // 60 s; where it was found, or npos.
  size_t wait_in_trace(const std::string& text, size_t from = 0) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const size_t at = trace().find(text, from);
      if (at != std::string::npos || std::chrono::steady_clock::now() > deadline) return at;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::unique_ptr<BackgroundTovril> program_;
  int page_port_ = 0;
  int listen_port_ = 0;
  std::string made_token_;
};

TEST_F(WebPageBinaryTest, BeyondTheLoopbackEveryRequestNeedsTheToken) {
  const std::string token = "shack-token-8c1f";
  start("0.0.0.0", {{"TOVRIL_HTTP_TOKEN", token}});
  EXPECT_EQ(program_->errors().find(token), std::string::npos) << "the operator's token stays out of the log";
  struct Case {
    std::string head;
    const char* status;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n", "HTTP/1.1 401 Unauthorized"},
      {"GET /?token= HTTP/1.1\r\n", "HTTP/1.1 401 Unauthorized"},
      {"GET /?token=shack-token-8c1e HTTP/1.1\r\n", "HTTP/1.1 401 Unauthorized"},
      {"GET /?token=" + token + "x HTTP/1.1\r\n", "HTTP/1.1 401 Unauthorized"},
      {"GET /ws HTTP/1.1\r\n" + std::string(kUpgrade), "HTTP/1.1 401 Unauthorized"},
      {"GET /?token=" + token + " HTTP/1.1\r\n", "HTTP/1.1 200 OK"},
      {"GET / HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n", "HTTP/1.1 200 OK"},
  };
  for (const Case& c : cases) EXPECT_EQ(status_of(c.head), c.status) << c.head;
}

TEST_F(WebPageBinaryTest, ATokenMadeAtRandomIsToldWithTheAddress) {
  start("0.0.0.0");
  ASSERT_EQ(made_token_.size(), 32u) << program_->errors();
  EXPECT_EQ(status_of("GET /?token=" + made_token_ + " HTTP/1.1\r\n"), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_of("GET / HTTP/1.1\r\n"), "HTTP/1.1 401 Unauthorized");
}

TEST_F(WebPageBinaryTest, AGetChangesNothing) {
  start("127.0.0.1");
  const std::string before = ask("f");
  ASSERT_EQ(before, "14250000\n");
  const char* gets[] = {
      "GET / HTTP/1.1\r\n",
      "GET /?type=frequency&text=7.070.00 HTTP/1.1\r\n",
      "GET /ws?type=ptt&on=true HTTP/1.1\r\n",
      "GET /set_freq?hz=7070000 HTTP/1.1\r\n",
      "HEAD / HTTP/1.1\r\n",
  };
  for (const char* g : gets) EXPECT_NE(status_of(g).substr(9, 3), "101") << g;
  EXPECT_EQ(status_of("POST / HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 38\r\n", "127.0.0.1",
                      "{\"type\":\"frequency\",\"text\":\"7.070.00\"}"),
            "HTTP/1.1 405 Method Not Allowed");
  EXPECT_EQ(ask("f"), before);
  // No set frame went to the radio: only the poll's reads.
  EXPECT_EQ(trace().find("TX  FE FE 04 E0 05"), std::string::npos);
  EXPECT_TRUE(program_->running());
}

TEST_F(WebPageBinaryTest, AForeignPagesWebSocketIsRefused) {
  start("127.0.0.1");
  const std::string own = "http://127.0.0.1:" + std::to_string(page_port_);
  EXPECT_EQ(status_of("GET /ws HTTP/1.1\r\n" + std::string(kUpgrade) + "Origin: http://evil.example\r\n"),
            "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(status_of("GET /ws HTTP/1.1\r\n" + std::string(kUpgrade) + "Origin: null\r\n"), "HTTP/1.1 403 Forbidden");
  // A name of another site made to resolve to the loopback.
  EXPECT_EQ(status_of("GET /ws HTTP/1.1\r\n" + std::string(kUpgrade) + "Origin: http://evil.example:" +
                          std::to_string(page_port_) + "\r\n",
                      "evil.example"),
            "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(status_of("GET /ws HTTP/1.1\r\n" + std::string(kUpgrade) + "Origin: " + own + "\r\n"),
            "HTTP/1.1 101 Switching Protocols");
}

// A page as a browser has it: a WebSocket of its own origin, by Beast's
// client.
class PageClient {
 public:
  explicit PageClient(int port) : ws_(io_) {
    namespace websocket = boost::beast::websocket;
    boost::asio::ip::tcp::resolver resolver(io_);
    boost::asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    ws_.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& r) { r.set(boost::beast::http::field::origin, origin); }));
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
  }
  void send(const std::string& message) { ws_.write(boost::asio::buffer(message)); }
  // A message the program may close the connection over while it is still
  // being written (the kernel then refuses the rest: a broken pipe, a reset).
  void send_refused(const std::string& message) {
    boost::system::error_code ignored;
    ws_.write(boost::asio::buffer(message), ignored);
  }
  // Reads the page's messages until one holds `text` (the clock's second
  // brings one at least every second); false after 60 of them without.
  bool read_until(const std::string& text) {
    for (int i = 0; i < 60; ++i) {
      boost::beast::flat_buffer buffer;
      ws_.read(buffer);
      if (boost::beast::buffers_to_string(buffer.data()).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void close() { ws_.close(boost::beast::websocket::close_code::normal); }
  // Whether the program has ended the connection (a read fails).
  bool ended() {
    boost::system::error_code ec;
    for (int i = 0; i < 60 && !ec; ++i) {
      boost::beast::flat_buffer buffer;
      ws_.read(buffer, ec);
    }
    return static_cast<bool>(ec);
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
};

TEST_F(WebPageBinaryTest, PagesAtOnceEachSeeWhatAnotherSets) {
  start("127.0.0.1");
  PageClient first(page_port_), second(page_port_);
  ASSERT_TRUE(second.read_until(R"("hz":14250000)"));
  first.send(R"({"type":"frequency","text":"7.070.00"})");
  EXPECT_TRUE(first.read_until(R"({"control":"frequency-entry","error":"","type":"answer"})"));
  EXPECT_TRUE(second.read_until(R"("hz":7070000)"));
  EXPECT_NE(trace().find("TX  FE FE 04 E0 05 00 00 07 07 FD"), std::string::npos);
}

TEST_F(WebPageBinaryTest, WhatAPageSendsNeitherEndsNorHoldsTheProgram) {
  start("127.0.0.1");
  PageClient flood(page_port_), junk(page_port_), huge(page_port_);
  // Messages without end, and ones that are none of the page's.
  for (int i = 0; i < 20000; ++i) flood.send(R"({"type":"heartbeat"})");
  const char* junks[] = {"", "{", "[]", "null", R"({"type":"frequency","text":7})",
                         R"({"type":"step","place":3,"by":1,"type":"macro"})"};
  for (const char* j : junks) junk.send(j);
  // One longer than any the page sends, and text that is no UTF-8: those
  // pages are closed.
  huge.send_refused(std::string(64 * 1024, 'x'));
  EXPECT_TRUE(huge.ended());
  PageClient garbled(page_port_);
  garbled.send_refused("\xff\xfe");
  EXPECT_TRUE(garbled.ended());
  // The loggers are served meanwhile, and the pages that stayed are told.
  EXPECT_EQ(ask("f"), "14250000\n");
  EXPECT_TRUE(junk.read_until(R"("hz":14250000)"));
  EXPECT_TRUE(flood.read_until(R"("hz":14250000)"));
  EXPECT_TRUE(program_->running());
}

TEST_F(WebPageBinaryTest, PttFromThePageDropsWithoutItsHeartbeatOrItsPage) {
  start("127.0.0.1", {}, {"--ptt=rts"});
  ASSERT_NE(wait_in_trace("RTS off"), std::string::npos);
  // Pressed, then no heartbeat: off 2 s later.
  PageClient page(page_port_);
  page.send(R"({"type":"ptt","on":true})");
  const size_t keyed = wait_in_trace("RTS on");
  ASSERT_NE(keyed, std::string::npos) << trace();
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_NE(wait_in_trace("RTS off", keyed), std::string::npos) << trace();
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1900));
  // Pressed again, and the page goes: off with it.
  page.send(R"({"type":"ptt","on":true})");
  const size_t again = wait_in_trace("RTS on", keyed + 1);
  ASSERT_NE(again, std::string::npos) << trace();
  page.close();
  ASSERT_NE(wait_in_trace("RTS off", again), std::string::npos) << trace();
  EXPECT_TRUE(program_->running());
}

}  // namespace
