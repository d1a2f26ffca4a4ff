// The CI-V bus as a radio uses it: every command is answered with FB (or
// FA) at line speed, and the controller must let that answer end before
// the next frame goes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "state/audience.h"
#include "state/radio_state.h"
#include "pc/uart.h"
#include "radio/civ_frames.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "sim/civ_sim.h"
#include "state/settings.h"
#include "support/sim_fixture.h"
#include "ui/main_screen.h"
#include "state/station.h"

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
  serial_close(station(), station().radio.port);  // start-up opens it
  station().radio.port = nullptr;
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
  AudienceScope main_screen(station(), Audience::main_screen);
  use_radio("IC-735");
  command("FREQ=7.050.00");
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, " 7.050.00");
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
  SendResult r;
  {
    AudienceScope main_screen(station(), Audience::main_screen);
    r = send_to_radio(station(), frame, 6);
  }
  // Three tries, each after 20 ms and at most 250 ms (plus the byte under
  // way) of waiting for quiet, then the frame, 16 ms and its echo.
  EXPECT_EQ(r, SendResult::abandoned);
  EXPECT_LE(machine().now_us() - t0, 3u * (20000 + 250000 + 10000 + 6 * 8334 + 16000 + 1000));
  bus.stopped = true;
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  machine().com(0).set_backend(nullptr);
}

// The line between the UART and the simulated radio, timed: when each byte's
// first bit went out, and when each byte came in (the bus echo among them).
class TimedLine final : public pc::SerialBackend, public pc::LineReceiver {
 public:
  explicit TimedLine(sim::SimRadio& radio) : radio_(radio) {}
  void transmit(uint8_t byte) override {
    sent_at.push_back(pc::machine().now_us() - format_.char_time_us());
    radio_.transmit(byte);
  }
  void set_format(const pc::LineFormat& format) override {
    format_ = format;
    radio_.set_format(format);
  }
  void set_lines(bool dtr, bool rts) override { radio_.set_lines(dtr, rts); }
  void receive(uint8_t byte) override {
    received_at.push_back(pc::machine().now_us());
    if (receiver() != nullptr) receiver()->receive(byte);
  }
  void receive_framing_error() override {
    if (receiver() != nullptr) receiver()->receive_framing_error();
  }

  std::vector<uint64_t> sent_at;
  std::vector<uint64_t> received_at;

 private:
  sim::SimRadio& radio_;
  pc::LineFormat format_;
};

struct QuietCase {
  const char* name;
  bool read_answer;         // a reader takes the radio's FB whole
  uint64_t stray_after_us;  // then a byte comes in this long after (0: none)
  uint64_t gap_us;          // from the last byte in to the next frame's first bit
};
std::ostream& operator<<(std::ostream& os, const QuietCase& c) { return os << c.name; }

class CivQuietLine : public SimRadioTest, public ::testing::WithParamInterface<QuietCase> {
 protected:
  CivQuietLine() : line_(radio()) {
    machine().com(0).set_backend(&line_);
    radio().attach(&line_);
  }
  ~CivQuietLine() override {
    radio().attach(nullptr);
    machine().com(0).set_backend(nullptr);
  }
  TimedLine line_;
};

// Before each frame the radio's answer must have ended: it has when it came
// whole (the FD from the radio's address), else the line must have been
// quiet for a read time-out (38.3 ms at 1200 bit/s). Set mode, then read
// the frequency.
TEST_P(CivQuietLine, FrameWaitsUntilTheAnswerHasEnded) {
  const QuietCase& c = GetParam();
  const uint8_t address = static_cast<uint8_t>(station().settings.radio_code & 0xFF);
  civ::Frame mode = civ::command_frame(address, civ::kSetMode, 0x01);
  civ::Frame request = civ::command_frame(address, civ::kReadFrequency);
  ASSERT_EQ(send_to_radio(station(), mode.data(), mode.length), SendResult::sent);
  if (c.read_answer) {
    uint8_t answer[6];
    ASSERT_EQ(read_reply(station(), answer, 6, 100), 6);
    ASSERT_TRUE(reply_complete(station(), answer, 6));
  }
  if (c.stray_after_us != 0) {
    machine().schedule_in(c.stray_after_us, [this] { line_.receive(0x55); });
  }
  ASSERT_EQ(send_to_radio(station(), request.data(), request.length), SendResult::sent);
  ASSERT_GE(line_.sent_at.size(), static_cast<size_t>(mode.length + request.length));
  const uint64_t frame_at = line_.sent_at[line_.sent_at.size() - request.length];
  uint64_t last_in = 0;
  for (uint64_t t : line_.received_at) {
    if (t <= frame_at) last_in = t;
  }
  EXPECT_EQ(frame_at - last_in, c.gap_us);
}

INSTANTIATE_TEST_SUITE_P(Answers, CivQuietLine,
                         ::testing::Values(
                             // Taken whole by a reader: only the 20 ms pause, from the FD.
                             QuietCase{"TakenWhole", true, 0, 20000},
                             // Still coming when the pause ends: the frame follows its FD.
                             QuietCase{"StillComing", false, 0, 0},
                             // Another byte after the taken answer: a read time-out of quiet.
                             QuietCase{"ByteAfterIt", true, 5000, 38333}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A shared bus: after every answer of the radio another station talks (the
// radio's own broadcast of its frequency, a second controller's frame, a
// stray byte), and the program may hear the bus through a USB adapter that
// hands received bytes over in packets.
class SharedBus final : public pc::SerialBackend, public pc::LineReceiver {
 public:
  explicit SharedBus(sim::SimRadio& radio) : radio_(radio) {}

  // The other station's bytes, one a character time, the first one
  // `after_us` past the answer's FD; it pauses `hold_us` after
  // `held_after` of them.
  std::vector<uint8_t> traffic;
  uint64_t after_us = 0;
  size_t held_after = SIZE_MAX;
  uint64_t hold_us = 0;
  // The adapter's latency timer: what comes in is handed over together,
  // this long after the first byte of it (0: each byte as it comes).
  uint64_t packet_us = 0;

  void transmit(uint8_t byte) override { radio_.transmit(byte); }
  void set_format(const pc::LineFormat& format) override {
    format_ = format;
    radio_.set_format(format);
  }
  void set_lines(bool dtr, bool rts) override { radio_.set_lines(dtr, rts); }
  // From the radio: the echo of the program's bytes, and its answers.
  void receive(uint8_t byte) override {
    on_bus(byte);
    frame_.push_back(byte);
    if (byte != 0xFD) return;
    const bool answer = frame_.size() >= 6 && frame_[2] == 0xE0;
    frame_.clear();
    if (!answer) return;
    uint64_t t = after_us;
    for (size_t i = 0; i < traffic.size(); ++i) {
      if (i == held_after) t += hold_us;
      t += format_.char_time_us();
      const uint8_t b = traffic[i];
      pc::machine().schedule_in(t, [this, b] { on_bus(b); });
    }
  }
  void receive_framing_error() override {
    if (receiver() != nullptr) receiver()->receive_framing_error();
  }

 private:
  // A packet is handed over at its end, a character time a byte, as the
  // host hands what it read to the UART.
  void on_bus(uint8_t byte) {
    pc::Machine& m = pc::machine();
    if (packet_us == 0) return hand_over(byte);
    if (m.now_us() >= packet_end_us_) packet_end_us_ = m.now_us() + packet_us;
    const uint64_t at = std::max(packet_end_us_, next_free_us_);
    next_free_us_ = at + format_.char_time_us();
    m.schedule_at(at, [this, byte] { hand_over(byte); });
  }
  void hand_over(uint8_t byte) {
    if (receiver() != nullptr) receiver()->receive(byte);
  }

  sim::SimRadio& radio_;
  pc::LineFormat format_;
  std::vector<uint8_t> frame_;
  uint64_t packet_end_us_ = 0;
  uint64_t next_free_us_ = 0;
};

// The radio's broadcast of a new frequency, to every station (address 00).
const std::vector<uint8_t> kBroadcast = {0xFE, 0xFE, 0x00, 0x20, 0x00, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};

struct TrafficCase {
  const char* name;
  std::vector<uint8_t> traffic;
  uint64_t after_us;
  size_t held_after;
  uint64_t hold_us;
  uint64_t packet_us;
  // The traffic runs into the frame that follows the answer at once: the
  // two collide, and the frame goes again once the line is quiet.
  bool collides;
};
std::ostream& operator<<(std::ostream& os, const TrafficCase& c) { return os << c.name; }

class CivSharedBus : public SimRadioTest, public ::testing::WithParamInterface<TrafficCase> {
 protected:
  CivSharedBus() : bus_(radio()) {
    const TrafficCase& c = GetParam();
    bus_.traffic = c.traffic;
    bus_.after_us = c.after_us;
    bus_.held_after = c.held_after;
    bus_.hold_us = c.hold_us;
    bus_.packet_us = c.packet_us;
    machine().com(0).set_backend(&bus_);
    radio().attach(&bus_);
    serial_close(station(), station().radio.port);  // start-up opens it
    station().radio.port = nullptr;
  }
  ~CivSharedBus() override {
    radio().attach(nullptr);
    machine().com(0).set_backend(nullptr);
  }
  // The frames a batch run put on the line, without the frequency read that
  // may end it.
  size_t frames_sent() {
    std::vector<Bytes> frames = frames_of(take_heard());
    if (!frames.empty() && frames.back().size() == 6 && frames.back()[4] == 0x03) frames.pop_back();
    return frames.size();
  }
  SharedBus bus_;
};

// What another station sends between two exchanges is never taken for the
// echo of the program's next frame: the commands go through, and a frame
// goes again only where it ran into that traffic.
TEST_P(CivSharedBus, BatchRunsGoThroughWhatOthersSendBetweenExchanges) {
  const TrafficCase& c = GetParam();
  EXPECT_EQ(run_program({"FREQ=14.250.00", "MODE=USB", "VFO=B", "FREQ=7.050.00"}), 0) << output_.text();
  EXPECT_EQ(output_.text(), "");
  EXPECT_EQ(radio().vfo(), 1);
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
  size_t frames = frames_sent();
  if (!c.collides) {
    EXPECT_EQ(frames, 4u);
  }
  // MEMO reads the radio's answer to its channel frame itself.
  output_.clear();
  EXPECT_EQ(run_program({"MEMO=12", "MODE=LSB"}), 0) << output_.text();
  EXPECT_EQ(output_.text(), "");
  EXPECT_TRUE(radio().memory_mode());
  EXPECT_EQ(radio().channel(), 12);
  EXPECT_EQ(radio().mode(), sim::Mode::lsb);
  frames = frames_sent();
  if (!c.collides) {
    EXPECT_EQ(frames, 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Traffic, CivSharedBus,
    ::testing::Values(TrafficCase{"BroadcastRightAfterTheAnswer", kBroadcast, 0, SIZE_MAX, 0, 0, true},
                      TrafficCase{"BroadcastAfterAPause", kBroadcast, 5000, SIZE_MAX, 0, 0, true},
                      TrafficCase{"StrayByte", {0x55}, 20000, SIZE_MAX, 0, 0, true},
                      // Its sender pauses inside the frame for a read time-out, and for
                      // longer: the line is its until the frame's FD.
                      TrafficCase{"FrameHeldForAReadTimeOut", kBroadcast, 10000, 3, 30000, 0, true},
                      TrafficCase{"FrameHeldLonger", kBroadcast, 0, 3, 60000, 0, true},
                      // Through the adapter a byte that was on the bus before the frame
                      // comes in after the queue was emptied, ahead of the echo.
                      TrafficCase{"AdapterHandsOverAByteBeforeTheEcho", {0x55}, 0, SIZE_MAX, 0, 16000, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
