// The machine's real clock: the host's steady clock, sleeping in poll(2) on
// the host sources' descriptors, never spinning.
#pragma once
#include <string>

#include "pc/clock.h"

namespace pc {

class RealClock final : public Clock {
 public:
  RealClock();
  ~RealClock() override;
  RealClock(const RealClock&) = delete;
  RealClock& operator=(const RealClock&) = delete;
  uint64_t now_us() const override;
  bool is_virtual() const override { return false; }
  void sleep_until(uint64_t deadline_us, std::span<HostSource* const> sources) override;

 private:
  int64_t origin_ns_;
  // A timer on the same clock that each sleep sets to its deadline; -1
  // when the host gives none (the sleep then ends by poll's own time-out).
  int timer_;
};

// For a signal handler (async-signal-safe): the clock's current or next
// sleep ends at once. Without it a signal that came just before poll(2)
// began would be seen only when the sleep ran out.
void wake_real_clock();

// The host's abbreviation of its local time zone now ("UTC", "CET"; as TZ
// and the zone database say), or empty when it has none.
std::string local_zone_abbreviation();

}  // namespace pc
