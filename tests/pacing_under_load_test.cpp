// Pauses after a byte on a busy host: every sleep may end late, by a
// different amount each time. A pause runs from the moment the byte was
// handed to the far end, so it may come out longer, never shorter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "state/radio_state.h"
#include "state/settings.h"
#include "state/state_reset.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "support/wire.h"
#include "state/station.h"

namespace {

// A virtual clock whose sleeps end up to 6 ms late, as on a loaded machine.
class LateClock final : public pc::Clock {
 public:
  uint64_t now_us() const override { return now_; }
  bool is_virtual() const override { return true; }
  void sleep_until(uint64_t deadline_us, std::span<pc::HostSource* const>) override {
    seed_ = seed_ * 1103515245u + 12345u;
    uint64_t late = (seed_ >> 16) % 7 == 0 ? 0 : (seed_ >> 8) % 6000;
    if (deadline_us > now_) now_ = deadline_us + late;
  }

 private:
  uint64_t now_ = 0;
  uint32_t seed_ = 1;
};

// The far end: records when each byte arrives and, on a CI-V bus, echoes it.
class TimedLine final : public pc::SerialBackend {
 public:
  explicit TimedLine(bool echo) : echo_(echo) {}
  void transmit(uint8_t byte) override {
    at_us.push_back(pc::machine().now_us());
    bytes.push_back(byte);
    if (echo_ && receiver() != nullptr) receiver()->receive(byte);
  }
  void set_format(const pc::LineFormat&) override {}
  void set_lines(bool, bool) override {}
  std::vector<uint64_t> at_us;
  std::vector<uint8_t> bytes;

 private:
  bool echo_;
};

struct LoadCase {
  const char* family;
  uint16_t radio_code, divisor, options;
  int length;           // bytes per send
  uint64_t min_gap_us;  // between two bytes handed over (CI-V: between frames)
};
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.family; }

class PacingUnderLoad : public ::testing::TestWithParam<LoadCase> {
 protected:
  PacingUnderLoad() : machine_(std::make_unique<LateClock>()) {
    pc::set_machine(&machine_);
    state::reset_program_state();
    delay_ms(machine_, 0);
  }
  ~PacingUnderLoad() override {
    serial_close(station_, station_.radio.port);
    station_.radio.port = nullptr;
    machine_.com(0).set_backend(nullptr);
    state::reset_program_state();
    pc::set_machine(nullptr);
  }
  pc::Machine machine_;
  Station station_{machine_};
};

TEST_P(PacingUnderLoad, NoPauseComesOutShort) {
  const LoadCase& c = GetParam();
  bool civ = c.radio_code >> 8 == 0;
  TimedLine line(civ);
  machine_.com(0).set_backend(&line);
  station_.settings.radio_code = c.radio_code;
  station_.radio.port = serial_open(station_, 0x3F8, 4, c.divisor, c.options, 2048);
  std::vector<uint8_t> frame(c.length, 0x11);
  frame.front() = 0xFE;
  frame.back() = 0xFD;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(send_to_radio(station_, frame.data(), c.length), SendResult::sent);
  ASSERT_EQ(line.at_us.size(), 20u * c.length);
  uint64_t shortest = UINT64_MAX;
  for (size_t i = 1; i < line.at_us.size(); ++i) {
    if (civ && i % c.length != 0) continue;  // CI-V: from one frame's FD to the next frame
    shortest = std::min(shortest, line.at_us[i] - line.at_us[i - 1]);
  }
  EXPECT_GE(shortest, c.min_gap_us);
  serial_close(station_, station_.radio.port);  // while the line is still there
  station_.radio.port = nullptr;
  machine_.com(0).set_backend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Families, PacingUnderLoad,
                         ::testing::Values(LoadCase{"Kenwood", 0x0100, 24, 0x0731, 14, 8000},
                                           LoadCase{"Yaesu", 0x0205, 24, 0x0731, 5, 50000},
                                           LoadCase{"TenTec", 0x0302, 96, 0x0331, 5, 50000},
                                           LoadCase{"Civ", 0x0020, 96, 0x0331, 11, 36000}),
                         [](const auto& info) { return std::string(info.param.family); });

}  // namespace
