/*
 * Checks the simulated Kenwood radio itself by sending raw command texts down the line, bypassing
 * the interpreter, so that the tests which rely on it stand on known behaviour. Set commands are
 * obeyed in silence, a status query gets 38 characters, and what the radio cannot do gets "?;".
 * Its state is read directly, or through the program's own decoder, which ties the two sides of
 * the protocol together.
 */
#include <gtest/gtest.h>

#include <string>

#include "radio/display_form.h"
#include "radio/kenwood_frames.h"
#include "support/program_fixture.h"
#include "support/sim_wire.h"

namespace {

using testing_support::kLine4800_8N2;
using testing_support::ProgramTest;
using testing_support::SimOnWire;

class KenwoodSim : public ProgramTest {
 protected:
  // The line setting must match the simulated radio's own, or the radio hears nothing.
  SimOnWire wire{machine(), 0x0100, kLine4800_8N2};
  sim::SimRadio& radio() { return *wire.radio; }
  // Asks over the wire and decodes with the program's code; the length is checked first because a
  // short reply would only show as blanks.
  StatusTexts status() {
    std::vector<uint8_t> r = wire.send_text("IF;");
    EXPECT_EQ(r.size(), 38u);
    return display_form(kenwood::decode_status(r.data(), static_cast<int>(r.size())));
  }
  const std::vector<uint8_t> kRefusal{'?', ';'};
};

TEST_F(KenwoodSim, SetsFrequencyModeAndVfo) {
  EXPECT_TRUE(wire.send_text("FA00021300000;").empty());  // set commands are not answered
  EXPECT_EQ(radio().frequency_hz(), 21300000u);
  // FB writes to a dial that is not in use, so the frequency in use must not move until FN1
  // selects it.
  wire.send_text("FB00003560000;");  // VFO B's dial, while A stays in use
  EXPECT_EQ(radio().vfo(), 0);
  EXPECT_EQ(radio().frequency_hz(), 21300000u);
  wire.send_text("MD3;");
  EXPECT_EQ(radio().mode(), sim::Mode::cw);
  wire.send_text("FN1;");
  EXPECT_EQ(radio().vfo(), 1);
  EXPECT_EQ(radio().frequency_hz(), 3560000u);
  StatusTexts t = status();
  EXPECT_STREQ(t.freq, " 3.560.00");
  EXPECT_STREQ(t.channel, " VFO-B  ");
}

// A refused recall leaves the radio on the channel it had, which is what lets the program try a
// lower one.
TEST_F(KenwoodSim, MemoryRecallRefusesEmptyChannels) {
  // Channels 5 and 7 hold frequencies; 6 and 0f do not exist or are empty.
  EXPECT_TRUE(wire.send_text("FN2;MC105;").empty());
  EXPECT_TRUE(radio().memory_mode());
  EXPECT_EQ(radio().channel(), 5);
  EXPECT_EQ(wire.send_text("FN2;MC106;"), kRefusal);
  EXPECT_EQ(wire.send_text("FN2;MC10f;"), kRefusal);
  EXPECT_EQ(radio().channel(), 5);
  wire.send_text("FN2;MC107;");
  StatusTexts t = status();
  EXPECT_STREQ(t.freq, "21.300.00");
  EXPECT_STREQ(t.channel, "MEMO 7  ");
  EXPECT_STREQ(t.mode, "USB ");
}

// Four kinds of refusal: an unknown command, too few digits, a mode that does not exist, and a
// text far longer than a command. None may touch the frequency.
TEST_F(KenwoodSim, RefusesWhatItDoesNotKnow) {
  EXPECT_EQ(wire.send_text("XY1;"), kRefusal);
  EXPECT_EQ(wire.send_text("FA123;"), kRefusal);
  EXPECT_EQ(wire.send_text("MD9;"), kRefusal);
  EXPECT_EQ(wire.send_text(std::string(200, '1') + ";"), kRefusal);
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
}

// The start is 14250000 Hz, so a higher value shows that the scan really tuned and did not just
// set its flag.
TEST_F(KenwoodSim, ScanMovesTheVfoUntilStopped) {
  wire.send_text("SC1;", 2000);
  EXPECT_TRUE(radio().scanning());
  EXPECT_GT(radio().frequency_hz(), 14250000u);
  wire.send_text("SC0;");
  EXPECT_FALSE(radio().scanning());
}

// A wrong line setting gives silence, not "?;", because no command is understood at all.
TEST_F(KenwoodSim, HearsNothingAtAnotherLineSetting) {
  radio().set_format({1200, 8, 'N', 1});
  EXPECT_TRUE(wire.send_text("IF;").empty());
}

TEST_F(KenwoodSim, FaultsShortenTheAnswer) {
  radio().faults.short_replies = true;
  std::vector<uint8_t> r = wire.send_text("IF;");
  EXPECT_LT(r.size(), 38u);
  EXPECT_STREQ(display_form(kenwood::decode_status(r.data(), static_cast<int>(r.size()))).freq, "         ");
  // Clears the first fault, so that the silence below is tested alone.
  radio().faults = {};
  radio().faults.silent = true;
  EXPECT_TRUE(wire.send_text("IF;").empty());
}

}  // namespace
