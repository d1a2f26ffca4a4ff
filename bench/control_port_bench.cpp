// The control port under load, on the real clock: the program's main loop
// against the simulated IC-271, serving the protocol on a loopback port to
// 8 clients that each ask "f" again as soon as they have the answer, and a
// ninth that sets a frequency every 2 s. Reports the answers per second, the
// latency of a get (median and worst), the latency of a set from the
// client's line to the first byte of its frame on the wire, and the status
// requests that went to the radio, against a run of the same length with no
// client at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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

#include "core/startup.h"
#include "host/network/network.h"
#include "host/system/real_clock.h"
#include "bench_machine.h"
#include "radio_bench.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "sim/sim_radio.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends a line and reads until `lines` answer lines have come; false when
// the program has gone.
bool exchange(int fd, const std::string& line, int lines) {
  if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return false;
  int seen = 0;
  char buffer[256];
  while (seen < lines) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    seen += static_cast<int>(std::count(buffer, buffer + n, '\n'));
  }
  return true;
}

struct Result {
  std::vector<double> get_ms;
  std::vector<double> set_ms;
  size_t status_requests = 0;
  uint32_t polls = 0;
  double seconds = 0;
};

Result run(double seconds, int getters) {
  RadioBench radio;
  Station& station = radio.bench.station;
  std::string problem;
  std::unique_ptr<host::ControlListener> listener =
      host::ControlListener::open(station, host::ListenAddress{"127.0.0.1", 0}, problem);
  if (listener == nullptr) {
    std::fprintf(stderr, "cannot listen: %s\n", problem.c_str());
    std::exit(1);
  }
  const int port = listener->port();

  Result result;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::vector<Clock::time_point> set_sent;
  std::vector<std::thread> threads;
  for (int i = 0; i < getters; ++i) {
    threads.emplace_back([&] {
      int fd = connect_to(port);
      std::vector<double> mine;
      while (fd >= 0 && !stop) {
        auto t0 = Clock::now();
        if (!exchange(fd, "f\n", 1)) break;
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
      if (fd >= 0) close(fd);
      std::lock_guard<std::mutex> lock(mutex);
      result.get_ms.insert(result.get_ms.end(), mine.begin(), mine.end());
    });
  }
  if (getters > 0) {
    threads.emplace_back([&] {
      int fd = connect_to(port);
      for (int k = 0; fd >= 0 && !stop; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1700 + 100 * (k % 7)));
        if (stop) break;
        {
          std::lock_guard<std::mutex> lock(mutex);
          set_sent.push_back(Clock::now());
        }
        if (!exchange(fd, k % 2 ? "F 14250000\n" : "F 14070000\n", 1)) break;
      }
      if (fd >= 0) close(fd);
    });
  }
  result.seconds = radio.run_for(seconds, stop);
  result.polls = status_polls_asked(station);
  listener.reset();  // the clients see their connections close
  for (std::thread& t : threads) t.join();

  // CI-V frames on the line: FE FE 20 E0 and the command byte.
  const std::vector<TimedLine::Byte>& h = radio.line.heard;
  std::vector<Clock::time_point> set_frames;
  for (size_t i = 0; i + 4 < h.size(); ++i) {
    if (h[i].value != 0xFE || h[i + 1].value != 0xFE || h[i + 2].value != 0x20 || h[i + 3].value != 0xE0) continue;
    uint8_t command = h[i + 4].value;
    if (command == 0x03 || command == 0x04) ++result.status_requests;
    if (command == 0x05) set_frames.push_back(h[i].at);
  }
  for (Clock::time_point sent : set_sent) {
    auto first = std::find_if(set_frames.begin(), set_frames.end(), [&](Clock::time_point f) { return f >= sent; });
    if (first != set_frames.end()) {
      result.set_ms.push_back(std::chrono::duration<double, std::milli>(*first - sent).count());
    }
  }
  return result;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 30;
  const int getters = 8;
  std::printf("control port on the real clock, simulated IC-271, %.0f s per run\n", seconds);
  Result alone = run(seconds, 0);
  Result shared = run(seconds, getters);
  std::printf("  %d clients asking f: %.0f answers/s; a get takes median %.2f ms, worst %.1f ms\n", getters,
              static_cast<double>(shared.get_ms.size()) / shared.seconds, median(shared.get_ms), worst(shared.get_ms));
  std::printf(
      "  a set, from the client's line to its frame's first byte on the wire: median %.0f ms,"
      " worst %.0f ms (%zu sets)\n",
      median(shared.set_ms), worst(shared.set_ms), shared.set_ms.size());
  auto per_poll = [](const Result& r) { return r.polls ? static_cast<double>(r.status_requests) / r.polls : 0.0; };
  std::printf(
      "  status requests on the radio line: %.2f/s (%.2f per poll) with the clients,"
      " %.2f/s (%.2f per poll) with none\n",
      static_cast<double>(shared.status_requests) / shared.seconds, per_poll(shared),
      static_cast<double>(alone.status_requests) / alone.seconds, per_poll(alone));
  return 0;
}
