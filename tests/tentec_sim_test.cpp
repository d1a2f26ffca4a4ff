/*
 * Talks to the simulated Paragon directly on its line, with no program commands or UART between.
 * Command runs go in as bytes, and the effect is read both from the simulation's own state and
 * from its status reply, decoded by the same functions the program's frame tests use. Time passes
 * only on the machine's clock while a send waits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "radio/display_form.h"
#include "radio/tentec_frames.h"
#include "support/program_fixture.h"
#include "support/sim_wire.h"

namespace {

using testing_support::kLine1200_8N1;
using testing_support::ProgramTest;
using testing_support::SimOnWire;

class ParagonSim : public ProgramTest {
 protected:
  // Built from the base fixture's machine, which exists before this member and outlives it.
  SimOnWire wire{machine(), 0x0302, kLine1200_8N1};
  sim::SimRadio& radio() { return *wire.radio; }
  std::vector<uint8_t> send(const tentec::Run& r) {
    return wire.send(std::vector<uint8_t>(r.bytes, r.bytes + r.length));
  }
  // The texts, and the VFO the reply names ('A', 'B', 0 for none).
  struct Status : StatusTexts {
    uint16_t vfo_letter;
  };
  Status status() {
    // A reply of 30 bytes at 1200 baud with 10 bits a character takes 250 ms, so 600 ms leaves
    // room for the request and the whole answer.
    std::vector<uint8_t> r = wire.send({tentec::kStatusRequest}, 600);
    EXPECT_EQ(r.size(), 30u);
    Reading read = tentec::decode_status(r.data(), static_cast<int>(r.size()));
    const Channel::Kind kind = read.channel.kind;
    return {display_form(read), static_cast<uint16_t>(kind == Channel::Kind::vfo_a   ? 'A'
                                                      : kind == Channel::Kind::vfo_b ? 'B'
                                                                                     : 0)};
  }
};

TEST_F(ParagonSim, FollowsCommandsAndReportsThem) {
  EXPECT_TRUE(send(tentec::freq_run(Frequency(21305500))).empty());
  EXPECT_EQ(radio().frequency_hz(), 21305500u);
  wire.send({'P'});
  EXPECT_EQ(radio().mode(), sim::Mode::cw);
  Status t = status();
  EXPECT_STREQ(t.freq, "21.305.50");
  EXPECT_STREQ(t.mode, "CW  ");
  EXPECT_STREQ(t.channel, " VFO-A  ");
  EXPECT_EQ(t.vfo_letter, 'A');

  // VFO B has a frequency of its own; the 21.305.50 set above went to VFO A only.
  wire.send({tentec::kToggleVfo});
  t = status();
  EXPECT_STREQ(t.freq, "07.050.00");
  EXPECT_STREQ(t.channel, " VFO-B  ");
  EXPECT_EQ(t.vfo_letter, 'B');

  send(tentec::memory_run(12));
  t = status();
  EXPECT_STREQ(t.freq, "28.400.00");
  EXPECT_STREQ(t.channel, "MEMO 12");
  EXPECT_EQ(t.vfo_letter, 0);

  wire.send({tentec::kToggleVfo});  // out of memory, back to the VFO in use
  // The toggle only left memory operation: the radio is still on VFO B, where it was before the
  // recall, and did not switch to A.
  EXPECT_FALSE(radio().memory_mode());
  EXPECT_EQ(radio().vfo(), 1);
}

TEST_F(ParagonSim, ModeCharacters) {
  const std::pair<uint8_t, sim::Mode> cases[] = {
      {'M', sim::Mode::am}, {'L', sim::Mode::fm}, {'P', sim::Mode::cw}, {'N', sim::Mode::lsb}, {'O', sim::Mode::usb}};
  for (const auto& [c, mode] : cases) {
    wire.send({c});
    EXPECT_EQ(radio().mode(), mode) << c;
  }
}

TEST_F(ParagonSim, ScanStartsAndStops) {
  // Two seconds of station time let the scan step upwards from the starting 14.250 MHz.
  wire.send({tentec::kStartScan}, 2000);
  EXPECT_TRUE(radio().scanning());
  EXPECT_GT(radio().frequency_hz(), 14250000u);
  wire.send({tentec::kStopScan});
  EXPECT_FALSE(radio().scanning());
}

TEST_F(ParagonSim, BrokenRunsAreDropped) {
  wire.send({0x01, 0x04, 0x02, 0x05, 0x00, 0x00, 0x00, 0x40});        // no '.'
  wire.send({0x01, 0x04, 0x2E, 0x02, 0x05, 0x00, 0x00, 0x00, 0x41});  // wrong end
  // Still the starting frequency, so neither broken run was taken even in part.
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  // 'L' is no channel digit, so it ends the recall and is then read as a command of its own, which
  // selects FM.
  wire.send({0x3A, 0x01, 'L'});  // recall cut short; the mode still counts
  EXPECT_FALSE(radio().memory_mode());
  EXPECT_EQ(radio().mode(), sim::Mode::fm);
}

TEST(ParagonSimModels, OnlyTheParagonIsSimulated) {
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  EXPECT_EQ(sim::make_sim_radio(machine, 0x0303), nullptr);
}

}  // namespace
