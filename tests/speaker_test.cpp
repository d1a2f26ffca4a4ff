// Timer channel 2 and port 61h: what reaches the speaker, and when.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/speaker_log.h"

namespace {

using testing_support::SpeakerLog;

// Drives an emulated PC through raw port writes and checks the tone changes that reach a bound
// log, each with its virtual time and frequency. The fixture registers the machine globally and
// binds the log before a test body runs, and its destructor undoes both. Tests alternate port
// writes with waits on the virtual clock, so expected times are exact microseconds and no real
// time is needed. A frequency of 0 in the log means the tone stopped.
class SpeakerTest : public ::testing::Test {
 protected:
  SpeakerTest() : m(std::make_unique<pc::VirtualClock>()) {
    pc::set_machine(&m);
    m.speaker().set_output(&log);
  }
  ~SpeakerTest() override {
    // Unbinds while both members still exist: log is declared after m, so it is destroyed first
    // and the speaker would otherwise keep a pointer to it.
    m.speaker().set_output(nullptr);
    pc::set_machine(nullptr);
  }
  // Writes go out in list order, which matters because a 16-bit count is sent to port 42h as low
  // byte, then high byte.
  void out(std::vector<std::pair<uint16_t, uint8_t>> writes) {
    for (auto [port, value] : writes) m.outb(port, value);
  }
  pc::Machine m;
  SpeakerLog log;
};

// The timer's input clock divided by the count, about 730.2 Hz; the tests send it as 62h, then
// 06h.
constexpr double kHz1634 = 1193182.0 / 1634;  // 1634 = 0x0662

TEST_F(SpeakerTest, ProgrammedTimerAndBothPortBitsSoundTheToneUntilTheBitsClear) {
  m.wait_us(1000);
  out({{0x43, 0xB6}, {0x42, 0x62}, {0x42, 0x06}});
  EXPECT_TRUE(log.changes.empty()) << "the counter alone does not reach the speaker";
  out({{0x61, 0x03}});
  m.wait_us(55000);
  out({{0x61, 0x00}});
  ASSERT_EQ(log.changes.size(), 2u);
  EXPECT_EQ(log.changes[0].t_us, 1000u);
  EXPECT_DOUBLE_EQ(log.changes[0].hz, kHz1634);
  EXPECT_EQ(log.changes[1].t_us, 56000u);
  EXPECT_EQ(log.changes[1].hz, 0);
  EXPECT_EQ(m.speaker().tone_hz(), 0);
}

struct SilentCase {
  const char* name;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  friend std::ostream& operator<<(std::ostream& os, const SilentCase& c) { return os << c.name; }
};

class SpeakerSilentTest : public SpeakerTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SpeakerSilentTest, StaysSilent) {
  out(GetParam().writes);
  EXPECT_TRUE(log.changes.empty());
  EXPECT_EQ(m.speaker().tone_hz(), 0);
}

// Each case departs in one respect from the sequence that sounds: B6h (counter 2, low then high
// byte, mode 3), a full count, then both low bits of port 61h. B4h selects mode 2, and 36h
// addresses counter 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerSilentTest,
    ::testing::Values(
        SilentCase{"GateOnly", {{0x43, 0xB6}, {0x42, 0x62}, {0x42, 0x06}, {0x61, 0x01}}},
        SilentCase{"DataBitOnly", {{0x43, 0xB6}, {0x42, 0x62}, {0x42, 0x06}, {0x61, 0x02}}},
        SilentCase{"NoCountAfterTheControlWord", {{0x43, 0xB6}, {0x61, 0x03}}},
        SilentCase{"OnlyTheLowByteOfTheCount", {{0x43, 0xB6}, {0x42, 0x62}, {0x61, 0x03}}},
        SilentCase{"RateGeneratorModeNotSquareWave", {{0x43, 0xB4}, {0x42, 0x62}, {0x42, 0x06}, {0x61, 0x03}}},
        SilentCase{"CounterZeroProgrammedNotTwo", {{0x43, 0x36}, {0x42, 0x62}, {0x42, 0x06}, {0x61, 0x03}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeakerTest, CountZeroDividesBy65536AndOneByteAccessLoadsAtOnce) {
  // With the port bits already set, the tone starts only at the second zero byte, hence exactly
  // one change.
  out({{0x61, 0x03}, {0x43, 0xB6}, {0x42, 0x00}, {0x42, 0x00}});
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_DOUBLE_EQ(log.changes[0].hz, 1193182.0 / 65536);
  // Low byte only (access 01): the count is the byte.
  out({{0x43, 0x96}, {0x42, 0x64}});
  EXPECT_DOUBLE_EQ(m.speaker().tone_hz(), 1193182.0 / 100);
  // High byte only (access 10): the byte times 256.
  out({{0x43, 0xA6}, {0x42, 0x02}});
  EXPECT_DOUBLE_EQ(m.speaker().tone_hz(), 1193182.0 / 512);
}

TEST_F(SpeakerTest, NewCountChangesTheToneWhileAControlWordSilencesItUntilTheCount) {
  out({{0x43, 0xB6}, {0x42, 0x62}, {0x42, 0x06}, {0x61, 0x03}});
  m.wait_us(10);
  out({{0x42, 0x00}});
  EXPECT_DOUBLE_EQ(m.speaker().tone_hz(), kHz1634) << "the old count holds until the high byte";
  out({{0x42, 0x08}});  // 0x0800
  m.wait_us(10);
  // Rewriting even the same control word drops the loaded count, so silence is logged at 20 us and
  // the tone returns at 30 us with the new high byte.
  out({{0x43, 0xB6}});
  m.wait_us(10);
  out({{0x42, 0x62}, {0x42, 0x06}});
  ASSERT_EQ(log.changes.size(), 4u);
  EXPECT_DOUBLE_EQ(log.changes[1].hz, 1193182.0 / 2048);
  EXPECT_EQ(log.changes[1].t_us, 10u);
  EXPECT_EQ(log.changes[2].hz, 0);
  EXPECT_EQ(log.changes[2].t_us, 20u);
  EXPECT_DOUBLE_EQ(log.changes[3].hz, kHz1634);
  EXPECT_EQ(log.changes[3].t_us, 30u);
}

TEST_F(SpeakerTest, Port61ReadsBackItsControlBitsAndTheTimerReadsAsAnEmptyBus) {
  // Only the low four bits read back, so FFh returns 0Fh.
  out({{0x61, 0xFF}});
  EXPECT_EQ(m.inb(0x61), 0x0F);
  out({{0x61, 0x0C}});
  EXPECT_EQ(m.inb(0x61), 0x0C);
  EXPECT_EQ(m.inb(0x42), 0xFF);
  EXPECT_EQ(m.inb(0x40), 0xFF) << "counter 0 is not on the bus";
}

TEST_F(SpeakerTest, AnOutputBoundWhileTheToneSoundsHearsItAtOnce) {
  out({{0x43, 0xB6}, {0x42, 0x62}, {0x42, 0x06}, {0x61, 0x03}});
  SpeakerLog late;
  m.wait_us(500);
  m.speaker().set_output(&late);
  ASSERT_EQ(late.changes.size(), 1u);
  EXPECT_EQ(late.changes[0].t_us, 500u);
  EXPECT_DOUBLE_EQ(late.changes[0].hz, kHz1634);
  // The local log dies before the fixture's destructor runs, so the output must leave it here.
  m.speaker().set_output(&log);
}

TEST_F(SpeakerTest, AWaitForSomethingEndsTheTimelineWhereItCameAndTheNextDelayCountsFromThere) {
  m.wait_us(1000);
  bool came = false;
  m.schedule_at(2500, [&] { came = true; });
  EXPECT_TRUE(m.wait_for([&] { return came; }, 10000));
  // The wait ended at 2500, not at its limit of 11000, so this delay ends at 2500 + 10000 = 12500.
  m.wait_us(10000);
  EXPECT_EQ(m.now_us(), 12500u);
}

}  // namespace
