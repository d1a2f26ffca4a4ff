// A reader's wait for a reply ends when the reply is whole (a CI-V frame
// from the radio ending in FD, a Kenwood answer ending in ';', a status
// block of the model's length); its fixed time is the bound on a reply
// that does not come whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "radio/radio.h"
#include "serial/serial.h"
#include "state/radio_state.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;

struct Model {
  const char* name;
};
std::ostream& operator<<(std::ostream& os, const Model& m) { return os << m.name; }

class ReplyWait : public SimRadioTest, public ::testing::WithParamInterface<Model> {
 protected:
  ReplyWait() { use_radio(GetParam().name); }
  // The FT-990 and FT-1000 are polled only in seconds that are a multiple
  // of 4.
  void poll() {
    while (machine().dos().time_of_day().second % 4 != 0) machine().wait_us(100000);
    poll_radio_status(station());
  }
};

// Whole: the wait ends with the reply's last byte (or, where the reply
// comes within the pause after the request's last byte, with that pause),
// well before a fixed wait and a read time-out would.
bool ended_with_the_reply(Station& station) {
  return station.machine().now_us() - station.radio.port->last_received_us <
         serial_read_timeout_us(station.radio.port->divisor);
}

TEST_P(ReplyWait, PollEndsWithAWholeReply) {
  poll();
  EXPECT_STRNE(station().radio.freq_text, "         ");
  EXPECT_TRUE(ended_with_the_reply(station()));
}

TEST_P(ReplyWait, PartOfAReplyWaitsTheFixedTimeAndOneReadTimeOut) {
  radio().faults.short_replies = true;
  poll();
  EXPECT_STREQ(station().radio.freq_text, "         ");
  EXPECT_GE(machine().now_us() - station().radio.port->last_received_us, serial_read_timeout_us(station().radio.port->divisor));
}

TEST_P(ReplyWait, ConfirmingReadEndsWithTheAnswer) {
  EXPECT_EQ(confirm_radio(station()), Presence::answered);
  EXPECT_TRUE(ended_with_the_reply(station()));
}

INSTANTIATE_TEST_SUITE_P(Models, ReplyWait,
                         ::testing::Values(Model{"IC-271"}, Model{"IC-735"}, Model{"TS-440"}, Model{"FT-747"},
                                           Model{"FT-757"}, Model{"FT-990"}, Model{"Paragon"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

}  // namespace
