// The XML-RPC port beside the text protocol's (rigctld's) under the load of
// a station's programs, on the real clock: the program's main loop against
// the simulated IC-271, 32 clients on one port, each polling 10 times a
// second over its own kept-alive connection what WSJT-X's Hamlib backend
// polls (frequency, mode, PTT in turn). Reports the answers per second and
// a get's latency (median, 99th percentile, worst) on each port, and the
// bytes the program put on the radio's line per status poll, against a run
// of the same length with no client at all.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_machine.h"
#include "core/startup.h"
#include "host/network/flrig_server.h"
#include "host/network/network.h"
#include "host/system/real_clock.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "sim/sim_radio.h"
#include "state/station.h"
#include "radio_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Port { none, rigctl, flrig };

constexpr int kClients = 32;
constexpr auto kPollEvery = std::chrono::milliseconds(100);
// Before the clients start: the program's start and its first poll.
constexpr auto kSettle = std::chrono::seconds(2);

// A request of each port's clients, and how its answer ends.
struct Ask {
  std::string request;
  std::string answer_end;  // the answer is complete once it ends so
  size_t answer_lines;     // or has this many lines (the text protocol)
};

std::string xmlrpc_post(const char* method) {
  std::string body = std::string("<?xml version=\"1.0\"?>\r\n<methodCall><methodName>") + method +
                     "</methodName>\r\n</methodCall>\r\n";
  return "POST /RPC2 HTTP/1.1\r\nUser-Agent: XMLRPC++ 0.8\r\nHost: 127.0.0.1:12345\r\nContent-type: text/xml\r\n"
         "Content-length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<Ask> asks(Port port) {
  if (port == Port::flrig) {
    return {{xmlrpc_post("rig.get_vfoA"), "</methodResponse>\r\n", 0},
            {xmlrpc_post("rig.get_modeA"), "</methodResponse>\r\n", 0},
            {xmlrpc_post("rig.get_ptt"), "</methodResponse>\r\n", 0}};
  }
  return {{"f\n", "", 1}, {"m\n", "", 2}, {"t\n", "", 1}};
}

bool complete(const std::string& in, const Ask& ask) {
  if (ask.answer_lines > 0) return static_cast<size_t>(std::count(in.begin(), in.end(), '\n')) >= ask.answer_lines;
  return in.size() >= ask.answer_end.size() && in.compare(in.size() - ask.answer_end.size(), std::string::npos, ask.answer_end) == 0;
}

// Sends the request and reads its whole answer; false when the program has
// gone.
bool exchange(int fd, const Ask& ask) {
  if (send(fd, ask.request.data(), ask.request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.request.size())) {
    return false;
  }
  std::string in;
  char buffer[2048];
  while (!complete(in, ask)) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    in.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

struct Result {
  std::vector<double> get_ms;
  size_t line_bytes = 0;
  uint32_t polls = 0;
  double seconds = 0;
};

Result run(double seconds, Port port) {
  RadioBench radio;
  Station& station = radio.bench.station;
  std::string problem;
  std::unique_ptr<host::ControlListener> rigctl;
  std::unique_ptr<host::FlrigServer> flrig;
  int tcp_port = 0;
  if (port == Port::rigctl) {
    rigctl = host::ControlListener::open(station, host::ListenAddress{"127.0.0.1", 0}, problem);
    if (rigctl != nullptr) tcp_port = rigctl->port();
  } else if (port == Port::flrig) {
    flrig = host::FlrigServer::open(station, host::ListenAddress{"127.0.0.1", 0}, problem);
    if (flrig != nullptr) tcp_port = flrig->port();
  }
  if (port != Port::none && tcp_port == 0) {
    std::fprintf(stderr, "cannot listen: %s\n", problem.c_str());
    std::exit(1);
  }

  Result result;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const std::vector<Ask> polled = asks(port);
  for (int i = 0; port != Port::none && i < kClients; ++i) {
    threads.emplace_back([&, i] {
      // The first poll once the radio has answered; the clients spread
      // over the 100 ms as programs started at different moments are.
      std::this_thread::sleep_for(kSettle + kPollEvery * i / kClients);
      int fd = connect_to(tcp_port);
      std::vector<double> mine;
      auto next = Clock::now();
      for (size_t k = 0; fd >= 0 && !stop; ++k) {
        next += kPollEvery;
        auto t0 = Clock::now();
        if (!exchange(fd, polled[k % polled.size()])) break;
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_until(next);
      }
      if (fd >= 0) close(fd);
      std::lock_guard<std::mutex> lock(mutex);
      result.get_ms.insert(result.get_ms.end(), mine.begin(), mine.end());
    });
  }
  result.seconds = radio.run_for(seconds, stop);
  result.polls = status_polls_asked(station);
  result.line_bytes = radio.line.heard.size();
  rigctl.reset();  // the clients see their connections close
  flrig.reset();
  for (std::thread& t : threads) t.join();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 30;
  std::printf("%d clients polling 10 times a second, simulated IC-271 on the real clock, %.0f s per run\n", kClients,
              seconds);
  Result alone = run(seconds, Port::none);
  const struct {
    const char* name;
    Port port;
  } ports[] = {{"text protocol (rigctld's)", Port::rigctl}, {"XML-RPC (flrig's)", Port::flrig}};
  auto per_poll = [](const Result& r) { return r.polls ? static_cast<double>(r.line_bytes) / r.polls : 0.0; };
  std::printf("  no client: %u polls, %.1f bytes on the radio's line per poll\n", alone.polls, per_poll(alone));
  for (const auto& p : ports) {
    Result r = run(seconds, p.port);
    std::printf(
        "  %-26s %.0f answers/s; a get takes median %.2f ms, 99th percentile %.2f ms, worst %.1f ms;"
        " %u polls, %.1f bytes on the line per poll\n",
        p.name, static_cast<double>(r.get_ms.size()) / (r.seconds - std::chrono::duration<double>(kSettle).count()),
        percentile(r.get_ms, 0.5),
        percentile(r.get_ms, 0.99), percentile(r.get_ms, 1.0), r.polls, per_poll(r));
  }
  return 0;
}
