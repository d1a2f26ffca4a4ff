/*
 * Jumps virtual time to the deadline, never backwards, ignoring the sources.
 */
#include "pc/clock.h"

namespace pc {

void VirtualClock::sleep_until(uint64_t deadline_us, std::span<HostSource* const> sources) {
  (void)sources;
  if (deadline_us > now_) now_ = deadline_us;
}

}  // namespace pc
