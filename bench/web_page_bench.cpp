// The browser page under load, on the real clock: the program's main loop
// against the simulated IC-271, with 1, 8 and 32 pages open on WebSockets
// (Beast's client, each page a thread) while a logger on the text protocol
// retunes the radio twice a second. Reports how long a change took from the
// logger's set to each page's message that shows it (median, 99th
// percentile, worst) and from the set's answer at the logger (RPRT 0, sent
// once the radio's FB came) to that message, the messages a page was sent per second, and the
// bytes the program put on the radio's line per status poll, against a run
// of the same length with no page at all: the pages add none.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/startup.h"
#include "host/network/network.h"
#include "host/network/pass_watch.h"
#include "host/network/web_front.h"
#include "radio/radio.h"
#include "radio_bench.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace websocket = boost::beast::websocket;

constexpr auto kSetEvery = std::chrono::milliseconds(500);
constexpr auto kSettle = std::chrono::seconds(2);
const uint32_t kFrequencies[] = {14250000, 7070000};

struct Result {
  std::vector<double> change_ms;   // from the set sent
  std::vector<double> answer_ms;   // from its answer (RPRT 0) at the logger
  size_t messages = 0;
  size_t line_bytes = 0;
  uint32_t polls = 0;
  double seconds = 0;
};

// One page: reads every message until its connection closes, and notes
// when each frequency the logger set first shows.
void page(int port, const std::vector<Clock::time_point>& set_at, const std::vector<Clock::time_point>& answered_at,
          std::mutex& mutex, Result& result) {
  boost::asio::io_context io;
  websocket::stream<boost::asio::ip::tcp::socket> ws(io);
  boost::system::error_code ec;
  boost::asio::ip::tcp::resolver resolver(io);
  boost::asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)), ec);
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  ws.set_option(websocket::stream_base::decorator(
      [origin](websocket::request_type& r) { r.set(boost::beast::http::field::origin, origin); }));
  if (!ec) ws.handshake("127.0.0.1:" + std::to_string(port), "/ws", ec);
  size_t seen = 0, messages = 0;
  std::vector<double> mine, after_answer;
  std::vector<Clock::time_point> shown;
  while (!ec) {
    boost::beast::flat_buffer buffer;
    ws.read(buffer, ec);
    if (ec) break;
    ++messages;
    const std::string text = boost::beast::buffers_to_string(buffer.data());
    std::lock_guard<std::mutex> lock(mutex);
    if (seen < set_at.size()) {
      const std::string wanted = "\"hz\":" + std::to_string(kFrequencies[seen % 2]) + ",";
      if (text.find(wanted) != std::string::npos) {
        shown.push_back(Clock::now());
        mine.push_back(std::chrono::duration<double, std::milli>(shown.back() - set_at[seen]).count());
        ++seen;
      }
    }
  }
  std::lock_guard<std::mutex> lock(mutex);
  for (size_t i = 0; i < shown.size() && i < answered_at.size(); ++i)
    after_answer.push_back(std::chrono::duration<double, std::milli>(shown[i] - answered_at[i]).count());
  result.change_ms.insert(result.change_ms.end(), mine.begin(), mine.end());
  result.answer_ms.insert(result.answer_ms.end(), after_answer.begin(), after_answer.end());
  result.messages += messages;
}

Result run(double seconds, int pages) {
  RadioBench radio;
  Station& station = radio.bench.station;
  std::string problem;
  std::unique_ptr<host::ControlListener> rigctl =
      host::ControlListener::open(station, host::ListenAddress{"127.0.0.1", 0}, problem);
  std::unique_ptr<host::web::WebFrontEnd> front =
      pages > 0 ? host::web::WebFrontEnd::open(station, host::ListenAddress{"127.0.0.1", 0}, {}, problem) : nullptr;
  if (rigctl == nullptr || (pages > 0 && front == nullptr)) {
    std::fprintf(stderr, "cannot listen: %s\n", problem.c_str());
    std::exit(1);
  }
  const int page_port = front != nullptr ? front->port() : 0;
  Result result;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  // The logger's sets, each the moment it was sent (appended by the
  // logger's thread, read by the pages under the mutex).
  std::vector<Clock::time_point> set_at, answered_at;
  set_at.reserve(4096);
  answered_at.reserve(4096);
  std::vector<std::thread> threads;
  for (int i = 0; i < pages; ++i) threads.emplace_back([&] { page(page_port, set_at, answered_at, mutex, result); });
  threads.emplace_back([&] {
    std::this_thread::sleep_for(kSettle);
    int fd = connect_to(rigctl->port());
    for (size_t k = 0; fd >= 0 && !stop; ++k) {
      const std::string line = "F " + std::to_string(kFrequencies[k % 2]) + "\n";
      {
        std::lock_guard<std::mutex> lock(mutex);
        set_at.push_back(Clock::now());
      }
      if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) break;
      char answer[64];
      if (recv(fd, answer, sizeof answer, 0) <= 0) break;
      {
        std::lock_guard<std::mutex> lock(mutex);
        answered_at.push_back(Clock::now());
      }
      std::this_thread::sleep_for(kSetEvery);
    }
    if (fd >= 0) close(fd);
  });
  std::thread timer([&] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    radio.bench.machine.note_signal(SIGTERM);
  });
  const auto t0 = Clock::now();
  program_main(station, {}, RunOptions{.host = {.flush_clients = &host::after_pass, .headless = true}});
  result.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  timer.join();
  result.polls = status_polls_asked(station);
  result.line_bytes = radio.line.heard.size();
  front.reset();  // the pages see their connections close
  rigctl.reset();
  for (std::thread& t : threads) t.join();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  std::printf("a logger retuning twice a second, simulated IC-271 on the real clock, %.0f s per run\n", seconds);
  for (int pages : {0, 1, 8, 32}) {
    const Result r = run(seconds, pages);
    const double per_poll = r.polls > 0 ? static_cast<double>(r.line_bytes) / r.polls : 0;
    if (pages == 0) {
      std::printf("no page:   %.1f line bytes per poll (%u polls)\n", per_poll, r.polls);
      continue;
    }
    std::printf("%2d pages:  set to page %.1f ms median, %.1f ms p99, %.1f ms worst (%zu seen); its answer to the "
                "page %.1f ms median, %.1f ms worst\n           %.1f messages a page a second; %.1f line bytes per poll "
                "(%u polls)\n",
                pages, percentile(r.change_ms, 0.5), percentile(r.change_ms, 0.99), percentile(r.change_ms, 1.0),
                r.change_ms.size(), percentile(r.answer_ms, 0.5), percentile(r.answer_ms, 1.0),
                static_cast<double>(r.messages) / pages / r.seconds, per_poll, r.polls);
  }
  return 0;
}
