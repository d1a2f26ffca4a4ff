/*
 * Drives a simulated Paragon through the program's own commands and status poll, then checks the
 * bytes on the line and the station's state. take_heard empties the record as it returns it, so
 * the tests call it to discard earlier traffic before the step they examine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/radio.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

class ParagonTest : public SimRadioTest {
 protected:
  // The base constructor has already put an IC-271 on COM1; this replaces it.
  ParagonTest() { use_radio("Paragon"); }
};

TEST_F(ParagonTest, CommandsOnTheWire) {
  struct Case {
    const char* command;
    Bytes wire;
  };
  const Case cases[] = {
      {"FREQ=14.250.00", {0x01, 0x04, 0x2E, 0x02, 0x05, 0x00, 0x00, 0x00, 0x40}},
      // The highest the two MHz digits carry (144.250.00 is refused).
      {"FREQ=99.999.99", {0x09, 0x09, 0x2E, 0x09, 0x09, 0x09, 0x09, 0x09, 0x40}},
      {"MODE=USB", {0x4F}},
      {"MODE=LSB", {0x4E}},
      {"MEMO=7", {0x3A, 0x00, 0x07}},
      {"MEMO=12", {0x3A, 0x01, 0x02}},
      {"SCAN=ON", {0x4B}},
      {"SCAN=OFF", {0x3D}},
  };
  for (const Case& c : cases) {
    command(c.command);
    EXPECT_EQ(take_heard(), c.wire) << c.command;
  }
  // The scan commands after MEMO=12 left the channel alone.
  EXPECT_EQ(radio().channel(), 12);
}

TEST_F(ParagonTest, VfoToggleFollowsThePolledLetter) {
  poll_radio_status(station());
  EXPECT_EQ(station().radio.vfo_letter, 'A');
  take_heard();
  command("VFO=A");
  // The only VFO command on the wire is a toggle, so asking for the VFO already in use must send
  // nothing, or the radio would switch away from it.
  EXPECT_TRUE(take_heard().empty());
  command("VFO=B");
  EXPECT_EQ(take_heard(), Bytes{0x46});
  EXPECT_EQ(station().radio.vfo_letter, 'A');  // until the poll catches up
  poll_radio_status(station());
  EXPECT_EQ(station().radio.vfo_letter, 'B');
  EXPECT_STREQ(station().radio.channel_text, " VFO-B  ");
  EXPECT_EQ(radio().vfo(), 1);
  take_heard();
  command("VFO=B");
  EXPECT_TRUE(take_heard().empty());
  command("VFO=A");
  EXPECT_EQ(take_heard(), Bytes{0x46});
}

TEST_F(ParagonTest, MemoryOperationLeavesTheLetterAndTogglesOut) {
  command("MEMO=12");
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.channel_text, "MEMO 12");
  // With no letter to match, even VFO=A has to send the toggle, and that takes the radio out of
  // memory operation.
  station().radio.vfo_letter = 0;  // as the status update leaves it in memory operation
  take_heard();
  command("VFO=A");
  EXPECT_EQ(take_heard(), Bytes{0x46});
  EXPECT_FALSE(radio().memory_mode());
}

TEST_F(ParagonTest, PollAsksWithBackslash) {
  command("FREQ=7.050.00");
  take_heard();
  poll_radio_status(station());
  EXPECT_EQ(take_heard(), Bytes{0x5C});
  EXPECT_STREQ(station().radio.freq_text, "07.050.00");
  EXPECT_STREQ(station().radio.mode_text, "USB ");
}

TEST_F(ParagonTest, UnknownTentecModelPollDoesNothing) {
  // Only the station's code changes; the simulated Paragon stays on the line and would record any
  // request the poll sent.
  station().settings.radio_code = 0x0303;
  poll_radio_status(station());
  EXPECT_TRUE(take_heard().empty());
  EXPECT_STREQ(station().radio.freq_text, "");
}

}  // namespace
