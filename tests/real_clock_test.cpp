// The real clock's sleep and the signals that end the program: a signal's
// wake-up is never lost, whenever it comes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "host/system/real_clock.h"
#include "support/bounded.h"

namespace {

using testing_support::run_bounded;

constexpr uint64_t kTenMinutesUs = 600'000'000;

// The handler ran between the last look at the pending signal and the
// start of poll(2): the sleep still ends at once, not when it runs out.
TEST(RealClockTest, WakeUpBeforeTheSleepEndsIt) {
  std::optional<int> status = run_bounded(
      [] {
        pc::RealClock clock;
        pc::wake_real_clock();
        clock.sleep_until(clock.now_us() + kTenMinutesUs, {});
        return 0;
      },
      10000);
  EXPECT_EQ(status, 0) << "the sleep waited for its deadline";
}

// Once woken, the clock sleeps again in full: the wake-up is used up.
TEST(RealClockTest, WakeUpEndsOneSleepOnly) {
  pc::RealClock clock;
  pc::wake_real_clock();
  pc::wake_real_clock();
  clock.sleep_until(clock.now_us() + kTenMinutesUs, {});
  uint64_t deadline = clock.now_us() + 20'000;
  clock.sleep_until(deadline, {});
  EXPECT_GE(clock.now_us(), deadline);
}

// The zone's name is the host's own for its local time now, as TZ gives it.
TEST(RealClockTest, TheLocalZoneAbbreviationIsTheHosts) {
  struct Case {
    const char* tz;
    const char* name;
  };
  const Case cases[] = {{"UTC0", "UTC"}, {"ABC-3", "ABC"}, {"<+0530>-5:30", "+0530"}, {"LONGER+2", "LONGER"}};
  const char* before = std::getenv("TZ");
  std::string saved = before != nullptr ? before : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(pc::local_zone_abbreviation(), c.name) << c.tz;
  }
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
