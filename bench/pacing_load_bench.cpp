// Pauses after a byte with every core busy: the program sends through a
// host serial device (a pty) while one spinning thread per core loads the
// machine; the far end (a thread on the pty master) notes when each byte
// arrives and, for CI-V, echoes it. Reports the shortest pause per family
// against the pause its pacing asks for: the pause after each byte, or on a
// CI-V bus the pause after a frame and the one before the next (36 ms from
// one frame's last byte to the next frame). Two views, each from the end of
// a byte to the first bit of the next (one character time before its end):
// the program's, from its writes to the device, and the far end's, from the
// arrivals. The far end is a thread among the spinning ones: when it wakes
// late it reads two bytes at once, and its figure can come out short by
// what it was late.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "host/serial/serial_device.h"
#include "host/system/real_clock.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "state/station.h"

namespace {

using Clock = std::chrono::steady_clock;

class FarEnd {
 public:
  FarEnd(int master, bool echo) : master_(master), echo_(echo), thread_([this] { run(); }) {}
  ~FarEnd() {
    stop_ = true;
    thread_.join();
  }
  std::vector<Clock::time_point> arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

 private:
  void run() {
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      uint8_t buf[64];
      ssize_t n = read(master_, buf, sizeof buf);
      auto now = Clock::now();
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (ssize_t i = 0; i < n; ++i) arrivals_.push_back(now);
      }
      if (echo_) (void)!write(master_, buf, static_cast<size_t>(n));
    }
  }
  int master_;
  bool echo_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Clock::time_point> arrivals_;
  std::thread thread_;
};

// Between the UART and the device: when each byte went to the device.
class Stamped final : public pc::SerialBackend, public pc::LineReceiver {
 public:
  explicit Stamped(host::SerialDevice& device) : device_(device) { device_.attach(this); }
  void transmit(uint8_t byte) override {
    writes.push_back(Clock::now());
    device_.transmit(byte);
  }
  void set_format(const pc::LineFormat& format) override { device_.set_format(format); }
  void set_lines(bool dtr, bool rts) override { device_.set_lines(dtr, rts); }
  uint8_t modem_lines() const override { return device_.modem_lines(); }
  pc::LineStatus line_status() const override { return device_.line_status(); }
  bool supports_rate(uint32_t bit_rate) const override { return device_.supports_rate(bit_rate); }
  void receive(uint8_t byte) override {
    if (receiver() != nullptr) receiver()->receive(byte);
  }
  void receive_framing_error() override {
    if (receiver() != nullptr) receiver()->receive_framing_error();
  }
  std::vector<Clock::time_point> writes;

 private:
  host::SerialDevice& device_;
};

// The shortest gap from one byte to the next, less `less_ms`; on a CI-V bus
// only from a frame's last byte to the next frame's first.
double shortest_ms(const std::vector<Clock::time_point>& at, bool civ, int length, double less_ms) {
  double shortest = 1e9;
  for (size_t i = 1; i < at.size(); ++i) {
    if (civ && i % length != 0) continue;
    shortest = std::min(shortest, std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count() - less_ms);
  }
  return shortest;
}

struct FamilyCase {
  const char* name;
  uint16_t radio_code;
  int length;
};

double needed_ms(const Pacing& p) {
  return p.block_with_echo ? p.after_block_ms + p.pause_before_ms : p.between_bytes_ms;
}

}  // namespace

int main(int argc, char** argv) {
  int sends = argc > 1 ? std::atoi(argv[1]) : 10;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<bool> stop_load{false};
  std::vector<std::thread> load;
  for (unsigned i = 0; i < cores; ++i) {
    load.emplace_back([&] {
      volatile uint64_t x = 0;
      while (!stop_load) x = x + 1;
    });
  }
  std::printf("%u spinning threads, %d sends per family\n", cores, sends);
  const FamilyCase families[] = {
      {"Kenwood", 0x0100, 14}, {"Yaesu", 0x0205, 5}, {"Ten-Tec", 0x0302, 5}, {"CI-V", 0x0020, 11}};
  for (const FamilyCase& f : families) {
    const FamilyTraits& family = family_traits(f.radio_code);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    std::string slave = ptsname(master);
    bool civ = family.pacing.block_with_echo;
    {
      pc::Machine machine(std::make_unique<pc::RealClock>());
      pc::set_machine(&machine);
      Station station(machine);
      host::SerialDevice device(station, slave, "COM1");
      Stamped line(device);
      machine.com(0).set_backend(&line);
      delay_ms(machine, 0);
      station.radio = RadioState{};
      station.settings.radio_code = f.radio_code;
      station.radio.port = serial_open(station, 0x3F8, 4, family.baud_divisor, family.serial_options, 2048);
      FarEnd far(master, civ);
      std::vector<uint8_t> frame(f.length, 0x11);
      frame.front() = 0xFE;
      frame.back() = 0xFD;
      for (int i = 0; i < sends; ++i) send_to_radio(station, frame.data(), f.length);
      double character_ms = static_cast<double>(machine.com(0).format().char_time_us()) / 1000.0;
      machine.wait_us(50000);
      serial_close(station, station.radio.port);
      station.radio.port = nullptr;
      machine.com(0).set_backend(nullptr);
      pc::set_machine(nullptr);
      std::vector<Clock::time_point> at = far.arrivals();
      std::printf("%-8s %3zu bytes, shortest pause: program %.2f ms, far end %.2f ms (needs %.0f ms)\n", f.name,
                  at.size(), shortest_ms(line.writes, civ, f.length, character_ms),
                  shortest_ms(at, civ, f.length, character_ms), needed_ms(family.pacing));
    }
    close(master);
  }
  stop_load = true;
  for (std::thread& t : load) t.join();
  return 0;
}
