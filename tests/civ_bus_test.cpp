// The CI-V bus as a radio uses it: every command is answered with FB (or
// FA) at line speed, and the controller must let that answer end before
// the next frame goes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/radio_state.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "sim/civ_sim.h"
#include "support/sim_fixture.h"
#include "ui/main_screen.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

// The frames on the line, split at each FD.
std::vector<Bytes> frames_of(const Bytes& heard) {
  std::vector<Bytes> frames;
  Bytes f;
  for (uint8_t b : heard) {
    f.push_back(b);
    if (b == 0xFD) {
      frames.push_back(f);
      f.clear();
    }
  }
  return frames;
}

struct BatchCase {
  const char* name;
  std::vector<std::string> args;
  size_t frames;  // each sent once
};
std::ostream& operator<<(std::ostream& os, const BatchCase& c) { return os << c.name; }

class CivBusBatch : public SimRadioTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(CivBusBatch, EveryFrameGoesOnceAndTheRunSucceeds) {
  serial_close(radio_state.port);  // start-up opens it
  radio_state.port = nullptr;
  EXPECT_EQ(run_program(GetParam().args), 0) << output_.text();
  EXPECT_EQ(output_.text(), "");
  std::vector<Bytes> frames = frames_of(take_heard());
  // The run may end with one frequency read to see that the radio is there.
  if (!frames.empty() && frames.back().size() == 6 && frames.back()[4] == 0x03) frames.pop_back();
  EXPECT_EQ(frames.size(), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Commands, CivBusBatch,
                         ::testing::Values(BatchCase{"FreqMode", {"FREQ=14.250.00", "MODE=USB"}, 2},
                                           BatchCase{"VfoFreq", {"VFO=B", "FREQ=7.050.00"}, 2},
                                           BatchCase{"Memo", {"MEMO=12", "MODE=LSB"}, 3},
                                           BatchCase{"Scan", {"SCAN=ON", "SCAN=OFF"}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the main screen the poll follows an F2 entry at once; its request must
// not collide with the radio's FB.
TEST_F(SimRadioTest, PollAfterAFrequencyShowsTheNewFrequency) {
  main_screen_open = 1;
  use_radio("IC-735");
  command("FREQ=7.050.00");
  poll_radio_status();
  EXPECT_STREQ(radio_state.freq_text, " 7.050.00");
  main_screen_open = 0;
}

}  // namespace

namespace {

// A bus where a second controller talks without pause: every 5 ms a byte,
// besides the echo of the program's own.
class BusyBus final : public pc::SerialBackend {
 public:
  void transmit(uint8_t byte) override {
    if (receiver() != nullptr) receiver()->receive(byte);
  }
  void set_format(const pc::LineFormat&) override {}
  void set_lines(bool, bool) override {}
  void chatter() {
    pc::machine().schedule_in(5000, [this] {
      if (stopped) return;
      if (receiver() != nullptr) receiver()->receive(0x55);
      chatter();
    });
  }
  bool stopped = false;
};

TEST_F(SimRadioTest, LineThatNeverGoesQuietIsWaitedOnAQuarterSecondAtMost) {
  BusyBus bus;
  machine().com(0).set_backend(&bus);
  bus.chatter();
  const uint8_t frame[] = {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD};
  uint64_t t0 = machine().now_us();
  main_screen_open = 1;
  SendResult r = send_to_radio(frame, 6);
  main_screen_open = 0;
  // Three tries, each after 20 ms and at most 250 ms (plus the byte under
  // way) of waiting for quiet, then the frame, 16 ms and its echo.
  EXPECT_EQ(r, SendResult::abandoned);
  EXPECT_LE(machine().now_us() - t0, 3u * (20000 + 250000 + 10000 + 6 * 8334 + 16000 + 1000));
  bus.stopped = true;
  serial_close(radio_state.port);
  radio_state.port = nullptr;
  machine().com(0).set_backend(nullptr);
}

}  // namespace
