// What the network benchmarks share: the program on the real clock with
// the simulated radio of its model on COM1 (and the moment each byte
// reached it), run for a time, and a loopback client's connection.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_machine.h"
#include "core/startup.h"
#include "host/system/real_clock.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "sim/sim_radio.h"

class TimedLine final : public pc::SerialBackend, public pc::LineReceiver {
 public:
  using Clock = std::chrono::steady_clock;
  explicit TimedLine(std::unique_ptr<sim::SimRadio> radio) : radio_(std::move(radio)) { radio_->attach(this); }
  void transmit(uint8_t byte) override {
    heard.push_back({Clock::now(), byte});
    radio_->transmit(byte);
  }
  void set_format(const pc::LineFormat& f) override { radio_->set_format(f); }
  void set_lines(bool dtr, bool rts) override { radio_->set_lines(dtr, rts); }
  void receive(uint8_t byte) override {
    if (receiver() != nullptr) receiver()->receive(byte);
  }
  void receive_framing_error() override {
    if (receiver() != nullptr) receiver()->receive_framing_error();
  }
  struct Byte {
    Clock::time_point at;
    uint8_t value;
  };
  std::vector<Byte> heard;

 private:
  std::unique_ptr<sim::SimRadio> radio_;
};

// A connection to 127.0.0.1:`port` with Nagle off, as the clients have it;
// -1 when nothing listens.
inline int connect_to(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// The value below which a share `p` (0 to 1) of the times lie: 0.5 the
// median, 1 the worst; 0 for none.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

// The program with its radio, in a folder of its own.
struct RadioBench {
  RadioBench()
      : dir(std::filesystem::temp_directory_path() / ("tovril-bench-" + std::to_string(getpid()))),
        line(sim::make_sim_radio(bench.machine, bench.station.settings.radio_code)) {
    std::filesystem::create_directories(dir);
    bench.machine.dos().set_directory(dir);
    bench.machine.com(0).set_backend(&line);
  }
  ~RadioBench() {
    bench.machine.com(0).set_backend(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Runs the program's main loop for `seconds` and ends it as SIGTERM
  // does; `stop` is set at the end for the clients. The time it ran.
  double run_for(double seconds, std::atomic<bool>& stop) {
    std::thread timer([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      stop = true;
      bench.machine.note_signal(SIGTERM);
    });
    auto t0 = std::chrono::steady_clock::now();
    program_main(bench.station, {});
    double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    timer.join();
    return ran;
  }

  BenchMachine bench{std::make_unique<pc::RealClock>()};
  std::filesystem::path dir;
  TimedLine line;
};
