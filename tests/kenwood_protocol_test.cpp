/*
 * Runs operator commands against a simulated TS-440 and compares the exact bytes the radio hears,
 * then the state on both sides: what the program believes and what the radio is set to. The choice
 * of command depends on earlier ones, since the VFO in use, the memory mode and the last polled
 * channel text decide what is sent next. Refused memory channels start a walk down to lower ones,
 * whose traffic and bounds are checked here. The bytes heard are emptied on reading, so a test
 * discards earlier traffic before it checks the next command.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/radio_state.h"
#include "radio/radio.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;

class KenwoodTest : public SimRadioTest {
 protected:
  KenwoodTest() { use_radio("TS-440"); }
  // Hands over the bytes since the last call and clears them; a bare call therefore serves to
  // throw traffic away.
  std::string heard() {
    std::vector<uint8_t> h = take_heard();
    return std::string(h.begin(), h.end());
  }
};

// The cases build on each other: VFO=B comes first so that the frequency goes out as FB, and VFO=A
// turns the next one into FA. The final checks see the sum of them all.
TEST_F(KenwoodTest, CommandTextsOnTheWire) {
  struct Case {
    const char* command;
    const char* wire;
  };
  // clang-format off
  const Case cases[] = {
      {"VFO=B", "FN1;"},
      {"FREQ=7.050.00", "FB00007050000;"},
      {"VFO=A", "FN0;"},
      {"FREQ=144.250.00", "FA00144250000;"},
      {"MODE=USB", "MD2;"},
      {"MODE=AM", "MD5;"},
  };
  // clang-format on
  for (const Case& c : cases) {
    command(c.command);
    EXPECT_EQ(heard(), c.wire) << c.command;
  }
  EXPECT_EQ(radio().vfo(), 0);
  EXPECT_EQ(radio().frequency_hz(), 144250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::am);
}

TEST_F(KenwoodTest, FreqAfterMemoSelectsVfoAFirst) {
  command("MEMO=5");
  EXPECT_EQ(heard(), "FN2;MC105;");
  // In memory mode no VFO letter is held, and that is why the next FREQ must send FN0 before it
  // can address a dial.
  EXPECT_EQ(station().radio.vfo_letter, 0);
  EXPECT_EQ(radio().channel(), 5);
  command("FREQ=14.250.00");
  EXPECT_EQ(heard(), "FN0;FA00014250000;");
  EXPECT_EQ(station().radio.vfo_letter, 'A');
  EXPECT_FALSE(radio().memory_mode());
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
}

// The channel is stepped down as a plain number although it is stored in nibbles, so 0x10 is
// followed by 0x0f and not by 09. Reaching 7 takes ten sends instead of four.
TEST_F(KenwoodTest, RefusedMemoryWalksDownAsAPlainNumber) {
  // Channels 8 to 10 are empty; 7 is programmed.
  command("MEMO=10");
  EXPECT_EQ(heard(),
            "FN2;MC110;FN2;MC10f;FN2;MC10e;FN2;MC10d;FN2;MC10c;FN2;MC10b;FN2;MC10a;"
            "FN2;MC109;FN2;MC108;FN2;MC107;");
  EXPECT_EQ(station().radio.memory_channel, 0x07);
  EXPECT_EQ(radio().channel(), 7);
  EXPECT_TRUE(radio().memory_mode());
}

// There is nothing below zero to try, so the walk stops there with 0 left as the channel.
TEST_F(KenwoodTest, RefusalOfChannelZeroEndsTheWalk) {
  radio().memory(1).used = false;
  radio().memory(2).used = false;
  command("MEMO=2");
  EXPECT_EQ(heard(), "FN2;MC102;FN2;MC101;FN2;MC100;");
  EXPECT_EQ(station().radio.memory_channel, 0);
}

// A radio that refuses everything (or is not a Kenwood): the walk stops
// after as many channels as the model has, with the same traffic as before.
TEST_F(KenwoodTest, WalkDownIsBoundedByTheModelsChannels) {
  for (int c = 0; c < sim::SimRadio::kChannels; ++c) radio().memory(c).used = false;
  uint64_t start = machine().now_us();
  command("MEMO=99");
  std::string wire = heard();
  size_t sends = 0;
  for (size_t at = wire.find("FN2;MC1"); at != std::string::npos; at = wire.find("FN2;MC1", at + 1)) ++sends;
  EXPECT_EQ(sends, 100u);
  EXPECT_EQ(wire.substr(0, 30), "FN2;MC199;FN2;MC198;FN2;MC197;");
  // One first send and 99 steps down make the 100 sends. The steps are binary, so 0x99 (153) ends
  // at 54, well above channel zero.
  EXPECT_EQ(station().radio.memory_channel, 0x99 - 99);
  EXPECT_LT(machine().now_us() - start, 30u * 1000000u);
}

// Only a refusal moves the walk on. Silence ends it after the first send, without repeating the
// wait for lower channels.
TEST_F(KenwoodTest, SilentRadioEndsTheMemoryCommand) {
  radio().faults.silent = true;
  command("MEMO=10");
  EXPECT_EQ(heard(), "FN2;MC110;");
}

TEST_F(KenwoodTest, PollReadsTheScan) {
  command("SCAN=ON");
  poll_radio_status(station());
  EXPECT_TRUE(station().radio.reading.scanning);
  command("SCAN=OFF");
  poll_radio_status(station());
  EXPECT_FALSE(station().radio.reading.scanning);
}

// SCAN chooses between SC and MS by the channel text of the last poll, not by the last command.
// The poll after MEMO=12 is needed for that: it brings in "MEMO 12 ", and the scan then goes out
// as MS1.
TEST_F(KenwoodTest, ScanFollowsThePolledChannelText) {
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.channel_text, " VFO-A  ");
  heard();
  command("SCAN=ON");
  EXPECT_EQ(heard(), "SC1;");
  EXPECT_TRUE(radio().scanning());
  command("SCAN=OFF");
  EXPECT_EQ(heard(), "SC0;");

  command("MEMO=12");
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.channel_text, "MEMO 12 ");
  EXPECT_STREQ(station().radio.freq_text, "28.400.00");
  heard();
  command("SCAN=ON");
  EXPECT_EQ(heard(), "MS1;");
  // Without a value, while the scan runs, the command sends the stop.
  command("SCAN");
  EXPECT_EQ(heard(), "MS0;");
}

TEST_F(KenwoodTest, PollAsksIfAndReadsTheAnswer) {
  command("VFO=B");
  command("FREQ=144.250.00");
  command("MODE=FM");
  // Drops the three set commands, so that the next check sees the poll's own query and nothing
  // else.
  heard();
  poll_radio_status(station());
  EXPECT_EQ(heard(), "IF;");
  EXPECT_STREQ(station().radio.freq_text, "144.250.0");
  EXPECT_STREQ(station().radio.mode_text, "FM  ");
  EXPECT_STREQ(station().radio.channel_text, " VFO-B  ");
}

}  // namespace
