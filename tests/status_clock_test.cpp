// The status row's clock goes on while the status poll waits on the line:
// each second shows as it begins, whatever the radio answers or does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "radio/radio.h"
#include "screen/screen.h"
#include "sim/sim_radio.h"
#include "support/sim_fixture.h"
#include "ui/main_screen.h"
#include "state/station.h"

namespace {

using namespace std::chrono_literals;
using testing_support::SimRadioTest;

constexpr int kStatusRow = 16, kClockColumn = 47, kClockWidth = 8;
constexpr uint64_t kSecondUs = 1000000;

struct ClockCase {
  const char* model;
  bool silent;
};
std::ostream& operator<<(std::ostream& os, const ClockCase& c) {
  return os << c.model << (c.silent ? " silent" : " answering");
}
std::string case_name(const ::testing::TestParamInfo<ClockCase>& info) {
  std::string name = info.param.model;
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name + (info.param.silent ? "Silent" : "Answering");
}

class StatusClock : public SimRadioTest, public ::testing::WithParamInterface<ClockCase> {
 protected:
  StatusClock() {
    use_radio(GetParam().model);
    radio().faults.silent = GetParam().silent;
  }
  std::string clock() const { return text_at(kStatusRow, kClockColumn, kClockWidth); }

  // Every millisecond of station time from now until `span` has passed:
  // where into its second the clock showed a new time, and the times shown.
  void watch_clock(std::chrono::milliseconds span) {
    machine().schedule_in(1000, [this, span] {
      uint64_t now = machine().now_us();
      if (clock() != shown.back()) {
        shown.push_back(clock());
        late_us.push_back(now % kSecondUs);
      }
      if (span > 1ms) watch_clock(span - 1ms);
    });
  }
  std::vector<std::string> shown;
  std::vector<uint64_t> late_us;
};

// A poll to a silent radio waits some 400 to 700 ms for replies that do
// not come: the clock still shows each second within a hundredth of its
// start (and the millisecond the watch takes), never a poll late.
TEST_P(StatusClock, ShowsEachSecondAsItBegins) {
  machine().schedule_in(1500000, [this] {
    shown = {clock()};
    watch_clock(8000ms);
  });
  ASSERT_EQ(run_loop(9700ms), std::nullopt);
  ASSERT_EQ(shown.size(), 9u) << "one new time a second: " << testing::PrintToString(shown);
  for (size_t i = 0; i < late_us.size(); ++i) {
    EXPECT_LT(late_us[i], 11000u) << shown[i + 1] << " showed " << late_us[i] / 1000 << " ms into its second";
    EXPECT_EQ(shown[i + 1].substr(0, 6), shown[0].substr(0, 6)) << "within the minute";
  }
}

INSTANTIATE_TEST_SUITE_P(Families, StatusClock,
                         ::testing::Values(ClockCase{"IC-271", true}, ClockCase{"IC-271", false},
                                           ClockCase{"TS-440", true}, ClockCase{"FT-747", true},
                                           ClockCase{"FT-757", true}, ClockCase{"FT-1000", true},
                                           ClockCase{"Paragon", true}, ClockCase{"Paragon", false}),
                         case_name);

// What the poll puts on the wire, when, and how long it waits are the same
// with the clock going on meanwhile; and the clock is all it draws.
class ClockInThePoll : public SimRadioTest, public ::testing::WithParamInterface<ClockCase> {
 protected:
  ClockInThePoll() {
    use_radio(GetParam().model);
    radio().faults.silent = GetParam().silent;
    draw_main_screen(station());
    update_status(station());
  }
  struct Poll {
    std::vector<uint8_t> heard;
    uint64_t took_us;
    bool operator==(const Poll&) const = default;
  };
  // The polls of `span` of station time, each with its bytes and its time.
  std::vector<Poll> polls(const PollDisplay& display, uint64_t span_us) {
    std::vector<Poll> done;
    take_heard();
    for (uint64_t end = machine().now_us() + span_us; machine().now_us() < end;) {
      uint64_t start = machine().now_us();
      poll_radio_status(station(), display);
      // An FT-1000 is asked nothing outside its seconds: time moves on as
      // the main loop's wait for a key lets it.
      if (machine().now_us() == start) machine().wait_us(10000);
      done.push_back({take_heard(), machine().now_us() - start});
    }
    return done;
  }
  std::vector<uint16_t> cells_but_the_clock() const {
    std::vector<uint16_t> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (row != kStatusRow || column < kClockColumn || column >= kClockColumn + kClockWidth)
          cells.push_back(cell(row, column));
      }
    }
    return cells;
  }
};

int g_clock_calls = 0;
uint64_t counted_clock(Station& station) {
  ++g_clock_calls;
  return update_clock(station);
}

TEST_P(ClockInThePoll, SameBytesAndWaitsAndNothingElseDrawn) {
  // Each run of polls from the start of a second that is a multiple of 4,
  // so that both see the FT-1000's qualifying seconds alike.
  auto to_next_second = [this] {
    do {
      machine().wait_until((machine().now_us() / kSecondUs + 1) * kSecondUs);
    } while (machine().dos().time_of_day().second % 4 != 0);
  };
  to_next_second();
  polls({}, 2 * kSecondUs);
  to_next_second();
  const std::vector<Poll> without = polls({}, 4 * kSecondUs);
  const std::vector<uint16_t> before = cells_but_the_clock();
  g_clock_calls = 0;
  to_next_second();
  const std::vector<Poll> with = polls({nullptr, &counted_clock}, 4 * kSecondUs);
  EXPECT_EQ(with, without);
  EXPECT_GE(g_clock_calls, 4) << "called at the start of the exchanges and at each second";
  EXPECT_EQ(cells_but_the_clock(), before);
}

INSTANTIATE_TEST_SUITE_P(Families, ClockInThePoll,
                         ::testing::Values(ClockCase{"IC-271", true}, ClockCase{"IC-271", false},
                                           ClockCase{"TS-440", true}, ClockCase{"TS-440", false},
                                           ClockCase{"FT-1000", true}, ClockCase{"Paragon", true}),
                         case_name);

}  // namespace
