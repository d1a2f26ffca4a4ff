// The status poll is a sequence of exchanges: between two of them a waiting
// key or client's set goes first, and the poll resumes where it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/startup.h"
#include "radio/radio.h"
#include "state/radio_state.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

// A CI-V frame: two FE bytes, the radio's address 20h, the controller's E0h, the command, and FD
// to close it.
const Bytes kReadFrequency = {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD};
const Bytes kReadMode = {0xFE, 0xFE, 0x20, 0xE0, 0x04, 0xFD};

// A global, because the hook is a lambda without captures. It outlives a test, so the fixture
// clears it each time.
bool g_other_work = false;

class PollExchanges : public SimRadioTest {
 protected:
  PollExchanges() {
    g_other_work = false;
    poll_yield_hook = [](Station&) { return g_other_work; };
  }
};

TEST_F(PollExchanges, WaitingWorkGoesFirstAndThePollResumes) {
  const uint32_t asked = status_polls_asked(station());
  g_other_work = true;
  poll_radio_status(station());
  EXPECT_EQ(take_heard(), kReadFrequency);
  EXPECT_STREQ(station().radio.freq_text, "14.250.00");
  EXPECT_TRUE(status_poll_under_way(station()));
  EXPECT_EQ(status_polls_asked(station()), asked);
  g_other_work = false;
  poll_radio_status(station());
  EXPECT_EQ(take_heard(), kReadMode);
  EXPECT_FALSE(status_poll_under_way(station()));
  EXPECT_EQ(status_polls_asked(station()), asked + 1);
}

TEST_F(PollExchanges, ACommandSentMeanwhileStartsThePollOver) {
  g_other_work = true;
  poll_radio_status(station());
  take_heard();
  g_other_work = false;
  radio().set_frequency_hz(7050000);
  command("MODE=LSB");
  take_heard();
  poll_radio_status(station());
  Bytes both = kReadFrequency;
  both.insert(both.end(), kReadMode.begin(), kReadMode.end());
  EXPECT_EQ(take_heard(), both);
  EXPECT_STREQ(station().radio.freq_text, " 7.050.00");
  EXPECT_STREQ(station().radio.mode_text, "LSB ");
}

TEST_F(PollExchanges, AKeyWaitingIsWorkThatGoesFirst) {
  install_program_hooks({});
  machine().keyboard().push({'x', 0});
  poll_radio_status(station());
  EXPECT_EQ(take_heard(), kReadFrequency);
  EXPECT_TRUE(status_poll_under_way(station()));
}

// The main screen draws each value as its exchange reads it: a knob turn
// shows in the frequency digits at the frequency reply's moment, not after
// the mode exchange that follows it.
TEST_F(PollExchanges, TheFrequencyIsDrawnAtItsReply) {
  struct Case {
    uint32_t hz;
    const char* text;
  };
  const Case cases[] = {{7050000, " 7.050.00"}, {144250000, "144.250.0"}, {21305500, "21.305.50"}};
  for (const Case& c : cases) {
    // The knob turns a second into the main screen's run.
    const uint64_t turn = 1000000;
    auto digits = [&] { return row_text(10) + row_text(11) + row_text(12) + row_text(13); };
    std::string before;
    uint64_t read_at = 0, drawn_at = 0;
    machine().schedule_in(turn, [&] {
      before = digits();
      radio().set_frequency_hz(c.hz);
    });
    for (uint64_t t = turn + 1000; t < turn + 1500000; t += 1000) {
      machine().schedule_in(t, [&, t] {
        if (read_at == 0 && std::string(station().radio.freq_text) == c.text) read_at = t;
        if (drawn_at == 0 && digits() != before) drawn_at = t;
      });
    }
    run_loop(std::chrono::milliseconds(3000));
    ASSERT_NE(read_at, 0u) << c.text;
    ASSERT_NE(drawn_at, 0u) << c.text;
    EXPECT_EQ(drawn_at, read_at) << c.text;
  }
}

}  // namespace
