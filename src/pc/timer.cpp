#include "pc/timer.h"

namespace pc {

Timer2::Timer2(IoBus& bus) { ports_ = bus.attach(pit::kChannel2Port, 2, this); }

bool Timer2::square_wave() const { return mode_ == pit::kModeSquareWave || mode_ == pit::kModeSquareWaveAlias; }

uint32_t Timer2::divisor() const {
  if (!bcd_) return count_ == 0 ? 65536u : count_;
  uint32_t value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((count_ >> shift) & 0xF) % 10;
  return value == 0 ? 10000u : value;
}

uint8_t Timer2::in(uint16_t) { return 0xFF; }

void Timer2::out(uint16_t port, uint8_t value) {
  if (port == pit::kControlPort) {
    control(value);
  } else {
    write_count(value);
  }
}

void Timer2::control(uint8_t word) {
  // Counters 0 and 1 and the 8254's read-back command are not modelled.
  if ((word & pit::kSelectMask) != pit::kSelectChannel2) return;
  uint8_t access = word & pit::kAccessMask;
  if (access == pit::kAccessLatch) return;
  // A control word stops the counter until a new count is written.
  access_ = access;
  mode_ = word & pit::kModeMask;
  bcd_ = (word & pit::kBcd) != 0;
  high_next_ = false;
  loaded_ = false;
  changed();
}

void Timer2::write_count(uint8_t byte) {
  switch (access_) {
    case pit::kAccessLow: count_ = byte; break;
    case pit::kAccessHigh: count_ = static_cast<uint16_t>(byte << 8); break;
    default:
      // Low byte, then high byte; the count takes effect with the high one.
      if (!high_next_) {
        low_ = byte;
        high_next_ = true;
        return;
      }
      high_next_ = false;
      count_ = static_cast<uint16_t>(byte << 8 | low_);
      break;
  }
  loaded_ = true;
  changed();
}

void Timer2::changed() {
  if (on_change_) on_change_();
}

}  // namespace pc
