/*
 * Runs commands and status polls against simulated Yaesu radios and checks both ends: the bytes
 * the radio heard and the state the station keeps. A test picks a model with use_radio, acts, then
 * calls take_heard, which returns the bytes since the last call and empties the record. A test
 * that expects silence therefore depends on earlier traffic having been taken first. Time is the
 * machine's virtual clock, which matters where polling depends on the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/audience.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/radio.h"
#include "support/sim_fixture.h"
#include "ui/dialogs.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

class YaesuTest : public SimRadioTest {
 protected:
  // Steps the virtual clock by 50 ms until the clock shows this second, going round the minute if
  // it has passed. It returns at once when already there. The value must be 0 to 59, or the loop
  // does not end.
  void at_second(int second) {
    while (machine().dos().time_of_day().second != second) machine().wait_us(50000);
  }
};

TEST_F(YaesuTest, BlocksOnTheWire) {
  use_radio("FT-757");
  struct Case {
    const char* command;
    Bytes wire;
  };
  // clang-format off
  const Case cases[] = {
      {"VFO=A", {0x00, 0x00, 0x00, 0x00, 0x05}},
      {"FREQ=14.250.00", {0x00, 0x50, 0x42, 0x01, 0x0A}},
      {"VFO=B", {0x00, 0x00, 0x00, 0x01, 0x05}},
      {"FREQ=7.050.00", {0x00, 0x50, 0x70, 0x00, 0x0A}},
      {"MEMO=3", {0x00, 0x00, 0x00, 0x03, 0x02}},
      {"MEMO=12", {0x00, 0x00, 0x00, 0x12, 0x02}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The order of the table matters: each FREQ= follows a VFO=, so the VFO is known and a single
    // block goes out.
    command(c.command);
    EXPECT_EQ(take_heard(), c.wire) << c.command;
  }
  EXPECT_EQ(station().radio.vfo_letter, 'B');  // MEMO leaves it
}

TEST_F(YaesuTest, FreqWithNoVfoKnownSelectsVfoAFirst) {
  use_radio("FT-990");
  // Zero means that no VFO is known.
  station().radio.vfo_letter = 0;
  command("FREQ=14.250.00");
  // Two blocks in one stream: VFO A is selected first, then the frequency is set.
  EXPECT_EQ(take_heard(), (Bytes{0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x50, 0x42, 0x01, 0x0A}));
  EXPECT_EQ(station().radio.vfo_letter, 'A');
}

TEST_F(YaesuTest, ModeCodeByVariant) {
  struct Case {
    const char* model;
    uint8_t fm, cw;
  };
  const Case cases[] = {{"FT-747", 0x06, 0x02},
                        {"SB-1400", 0x06, 0x02},
                        {"FT-757", 0x05, 0x02},
                        {"FT-990", 0x06, 0x03},
                        {"FT-1000", 0x06, 0x03}};
  for (const Case& c : cases) {
    use_radio(c.model);
    command("MODE=FM");
    EXPECT_EQ(take_heard(), (Bytes{0x00, 0x00, 0x00, c.fm, 0x0C})) << c.model;
    // The simulated radio must also have understood the code as FM, not just received the expected
    // bytes.
    EXPECT_EQ(radio().mode(), sim::Mode::fm) << c.model;
    command("MODE=CW");
    EXPECT_EQ(take_heard(), (Bytes{0x00, 0x00, 0x00, c.cw, 0x0C})) << c.model;
  }
}

// These radios have no scan command: SCAN is an error that says so, which
// ends a batch run with status 1, and nothing goes on the wire.
TEST_F(YaesuTest, ScanIsTheErrorThatTheRadioHasNone) {
  AudienceScope batch(station(), Audience::batch);
  for (const char* model : {"FT-747", "SB-1400", "FT-757", "FT-990", "FT-1000"}) {
    use_radio(model);
    for (const char* text : {"SCAN=ON", "SCAN=OFF"}) {
      // The output accumulates, so without this the second command's text would be compared
      // together with the first's.
      output_.clear();
      EXPECT_EQ(command(text), 1) << model << ' ' << text;
      EXPECT_EQ(output_.text(), "ERROR! - This radio has no scan\n") << model << ' ' << text;
      EXPECT_TRUE(take_heard().empty()) << model << ' ' << text;
    }
  }
}

// F7 on such a radio: the error on the status row, with its bell, and no
// scan window waiting for a key.
TEST_F(YaesuTest, ScanWindowOfARadioWithoutScanIsTheErrorAlone) {
  use_radio("FT-757");
  AudienceScope display(station(), Audience::main_screen);
  take_heard();
  // A way out: should the window wait for a key, Esc ends it after 3 seconds and the test fails on
  // the 1-second limit below instead of hanging.
  machine().schedule_in(3000000, [&] { type("\x1b"); });
  std::string bar;
  // scan_window blocks, so the status row is read from an event set up beforehand, 0.2 seconds in,
  // while the error is showing.
  machine().schedule_in(200000, [&] { bar = row_text(16); });
  const uint64_t t0 = machine().now_us();
  scan_window(station());
  EXPECT_LT(machine().now_us() - t0, 1000000u);
  EXPECT_NE(bar.find("This radio has no scan"), std::string::npos) << bar;
  EXPECT_EQ(display_.bells, 1);
  EXPECT_TRUE(take_heard().empty());
}

TEST_F(YaesuTest, Ft1000IsPolledOnlyInEveryFourthSecond) {
  use_radio("FT-1000");
  at_second(4);
  poll_radio_status(station());
  EXPECT_EQ(take_heard(), (Bytes{0x00, 0x00, 0x00, 0x00, 0x10}));
  EXPECT_STREQ(station().radio.freq_text, "14.250.00");
  // The radio is retuned behind the station's back; seconds 5 to 7 must send no request and keep
  // the old text, and second 8 picks up the change.
  radio().set_frequency_hz(7050000);
  for (int second : {5, 6, 7}) {
    at_second(second);
    poll_radio_status(station());
    EXPECT_TRUE(take_heard().empty()) << second;
    EXPECT_STREQ(station().radio.freq_text, "14.250.00") << second;
  }
  at_second(8);
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "07.050.00");
}

TEST_F(YaesuTest, MemoryChannelShowsInThePoll) {
  struct Case {
    const char* model;
    const char* channel_text;
  };
  // The padding differs by model: the FT-757 text is eight characters wide, the other two seven.
  const Case cases[] = {{"FT-747", "MEMO 5 "}, {"FT-757", "MEMO 5  "}, {"FT-990", "MEMO 5 "}};
  for (const Case& c : cases) {
    use_radio(c.model);
    command("MEMO=5");
    at_second(0);
    poll_radio_status(station());
    EXPECT_STREQ(station().radio.channel_text, c.channel_text) << c.model;
    EXPECT_STREQ(station().radio.freq_text, "14.250.00") << c.model;
  }
}

TEST_F(YaesuTest, UnknownVariantPollDoesNothing) {
  use_radio("FT-747");
  // Differs from the 14.250.00 the radio stands at, so a poll that went through would be seen in
  // the text.
  set_text(station().radio.freq_text, "14.000.00");
  // The low byte, 7, is one for which find_variant has no entry.
  station().settings.radio_code = 0x0207;
  poll_radio_status(station());
  EXPECT_TRUE(take_heard().empty());
  EXPECT_STREQ(station().radio.freq_text, "14.000.00");
}

}  // namespace
