// The Kenwood, Yaesu and Paragon families end to end: commands through the
// interpreter, the UART and the line to the simulated radio, and the status
// poll back into the display texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/radio.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;
class FamilyTest : public SimRadioTest {
 protected:
  // The FT-990 and FT-1000 are polled only in seconds that are a multiple
  // of 4; the other radios do not care when.
  void wait_for_polling_second() {
    while (machine().dos().time_of_day().second % 4 != 0) machine().wait_us(100000);
  }
  void poll() {
    wait_for_polling_second();
    poll_radio_status(station());
  }
  void expect_texts(const char* freq, const char* mode, const char* channel) {
    EXPECT_STREQ(station().radio.freq_text, freq);
    EXPECT_STREQ(station().radio.mode_text, mode);
    EXPECT_STREQ(station().radio.channel_text, channel);
  }
};

// ---- every family: the same scenario

struct Model {
  const char* name;
};

std::ostream& operator<<(std::ostream& os, const Model& m) { return os << m.name; }

class EveryFamily : public FamilyTest, public ::testing::WithParamInterface<Model> {
 protected:
  EveryFamily() { use_radio(GetParam().name); }
};

TEST_P(EveryFamily, BatchFreqAndModeTuneTheRadio) {
  std::string select = std::string("RADIO=") + GetParam().name;
  EXPECT_EQ(run_program({select, "FREQ=14.250.00", "MODE=USB"}), 0) << output_.text();
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  EXPECT_EQ(output_.text(), "");
}

TEST_P(EveryFamily, PollShowsWhatTheRadioIsOn) {
  command("FREQ=21.305.50");
  command("MODE=CW");
  poll();
  expect_texts("21.305.50", "CW  ", " VFO-A  ");
}

TEST_P(EveryFamily, PollTakesTheRadiosValues) {
  command("FREQ=21.305.50");
  command("MODE=CW");
  EXPECT_FALSE(station().radio.reading.fresh) << "what was sent, not read back yet";
  radio().faults.silent = true;
  poll();
  EXPECT_EQ(station().radio.reading.frequency, Frequency());
  radio().faults.silent = false;
  poll();
  const Reading& r = station().radio.reading;
  EXPECT_EQ(r.frequency, Frequency(21305500));
  EXPECT_EQ(r.mode, ReportedMode::cw);
  EXPECT_EQ(r.channel, Channel::of(Vfo::a));
  EXPECT_TRUE(r.fresh);
  EXPECT_EQ(r.read_us, machine().now_us());
}

// Only the Paragon selects a VFO by toggling it, so only its poll tells the
// VFO letter which one the radio is on.
TEST_P(EveryFamily, OnlyAToggledVfoTakesItsLetterFromThePoll) {
  radio().select_vfo(1);
  station().radio.vfo_letter = 0;
  poll();
  EXPECT_STREQ(station().radio.channel_text, " VFO-B  ");
  EXPECT_EQ(station().radio.vfo_letter, std::string(GetParam().name) == "Paragon" ? 'B' : 0);
}

TEST_P(EveryFamily, SilentRadioBlanksTheDisplay) {
  poll();
  ASSERT_STRNE(station().radio.freq_text, "         ");
  radio().faults.silent = true;
  poll();
  expect_texts("         ", "    ", "        ");
}

TEST_P(EveryFamily, ShortOrBrokenRepliesNeverShowAFrequency) {
  radio().faults.short_replies = true;
  poll();
  expect_texts("         ", "    ", "        ");
  radio().faults = {};
  radio().faults.broken_replies = true;
  poll();  // decoded as it comes; only that it is safe matters here
  EXPECT_LE(std::strlen(station().radio.freq_text), 9u);
}

TEST_P(EveryFamily, NoPortMeansBlankTextsAndNothingSent) {
  use_radio(GetParam().name, /*open=*/false);
  station().settings.port_irq = 0;  // a port the driver cannot open
  command("FREQ=14.250.00");
  poll();
  EXPECT_TRUE(take_heard().empty());
  expect_texts("         ", "    ", "        ");
}

INSTANTIATE_TEST_SUITE_P(Models, EveryFamily,
                         ::testing::Values(Model{"TS-440"}, Model{"TS-950"}, Model{"FT-747"}, Model{"SB-1400"},
                                           Model{"FT-757"}, Model{"FT-990"}, Model{"FT-1000"}, Model{"Paragon"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

}  // namespace
