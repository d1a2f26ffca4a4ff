// The read time-out against a USB-like serial adapter: a pty whose far end
// (a thread) plays a CI-V radio behind an adapter that hands received bytes
// to the host only when its latency timer runs out, as FTDI chips do
// (16 ms by default; 1 ms with low latency set). The program sends the
// read-frequency request with send_to_radio (the echo comes back through
// the adapter too) and then reads the 11-byte reply at once, byte by byte,
// as serial_get_byte does after a reader's wait; the largest wait for a
// byte inside a reply must stay under the time-out, or replies are cut.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// The radio and its adapter on the pty master.
class AdapterRadio {
 public:
  AdapterRadio(int master, int latency_ms) : master_(master), latency_(latency_ms), thread_([this] { run(); }) {}
  ~AdapterRadio() {
    stop_ = true;
    thread_.join();
  }

 private:
  struct Pending {
    Clock::time_point on_line;  // when the byte's stop bit ends on the radio side
    uint8_t byte;
  };

  void run() {
    const auto char_time = std::chrono::microseconds(8334);
    std::vector<uint8_t> frame;
    auto origin = Clock::now();
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, 1);
      auto now = Clock::now();
      if (p.revents & POLLIN) {
        uint8_t buf[64];
        ssize_t n = read(master_, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
          pending_.push_back({now, buf[i]});  // the bus echo
          frame.push_back(buf[i]);
          if (buf[i] != 0xFD) continue;
          if (frame.size() == 6 && frame[4] == 0x03) {
            const uint8_t reply[] = {0xFE, 0xFE, 0xE0, 0x20, 0x03, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};
            auto t = now + std::chrono::milliseconds(2);
            for (uint8_t b : reply) pending_.push_back({t += char_time, b});
          }
          frame.clear();
        }
      }
      // The adapter's latency timer: what has arrived goes to the host at
      // each tick.
      auto tick = std::chrono::milliseconds(latency_);
      auto ticks = (now - origin) / tick;
      auto boundary = origin + ticks * tick;
      std::vector<uint8_t> out;
      while (!pending_.empty() && pending_.front().on_line <= boundary) {
        out.push_back(pending_.front().byte);
        pending_.pop_front();
      }
      if (!out.empty()) (void)!write(master_, out.data(), out.size());
    }
  }

  int master_;
  int latency_;
  std::atomic<bool> stop_{false};
  std::deque<Pending> pending_;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  std::printf("read time-out: %.1f ms at 1200 bit/s, %.1f ms at 4800 bit/s\n", serial_read_timeout_us(96) / 1000.0,
              serial_read_timeout_us(24) / 1000.0);
  for (int latency : {1, 4, 16}) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    std::string slave = ptsname(master);

    pc::Machine machine(std::make_unique<pc::RealClock>());
    pc::set_machine(&machine);
    Station station(machine);
    host::SerialDevice device(station, slave, "COM1");
    machine.com(0).set_backend(&device);
    delay_ms(machine, 0);
    station.radio = RadioState{};
    station.radio.port = serial_open(station, 0x3F8, 4, 96, 0x0331, 2048);
    AdapterRadio radio(master, latency);

    double worst_gap = 0;
    int complete = 0, echoes = 0;
    for (int r = 0; r < rounds; ++r) {
      const uint8_t request[] = {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD};
      if (send_to_radio(station, request, 6) == SendResult::sent) ++echoes;
      int got = 0;
      uint64_t last = machine.now_us();
      while (got < 11) {
        if (serial_get_byte(station, station.radio.port) < 0) break;
        uint64_t now = machine.now_us();
        if (got > 0) worst_gap = std::max(worst_gap, (now - last) / 1000.0);
        last = now;
        ++got;
      }
      if (got == 11) ++complete;
      machine.wait_us(50000);
    }
    serial_close(station, station.radio.port);
    station.radio.port = nullptr;
    machine.com(0).set_backend(nullptr);
    pc::set_machine(nullptr);
    close(master);
    std::printf(
        "adapter latency %2d ms: echo checked %d/%d, replies complete %d/%d, largest wait inside a reply %.1f ms\n",
        latency, echoes, rounds, complete, rounds, worst_gap);
  }
  return 0;
}
