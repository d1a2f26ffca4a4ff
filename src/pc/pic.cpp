#include "pc/pic.h"

namespace pc {

uint8_t Pic::in(uint16_t port) { return port == kMaskPort ? imr_ : irr_; }

void Pic::out(uint16_t port, uint8_t value) {
  if (port == kMaskPort) {
    imr_ = value;
  } else if (value == kEoi) {
    // Non-specific EOI: the highest-priority line in service ends.
    for (int line = 0; line < 8; ++line) {
      if (isr_ & (1u << line)) {
        isr_ = static_cast<uint8_t>(isr_ & ~(1u << line));
        break;
      }
    }
  }
}

void Pic::set_line(int line, bool level) {
  if (line < 0 || line > 7) return;
  uint8_t bit = static_cast<uint8_t>(1u << line);
  // Only a low-to-high change latches, so a line still high after acknowledge() makes no second
  // request until it drops and rises.
  if (level && !(levels_ & bit)) irr_ |= bit;
  if (level) {
    levels_ |= bit;
  } else {
    levels_ = static_cast<uint8_t>(levels_ & ~bit);
    irr_ = static_cast<uint8_t>(irr_ & ~bit);
  }
}

int Pic::pending() const {
  for (int line = 0; line < 8; ++line) {
    uint8_t bit = static_cast<uint8_t>(1u << line);
    if (isr_ & bit) return -1;  // a line of this or higher priority is in service
    if ((irr_ & bit) && !(imr_ & bit)) return line;
  }
  return -1;
}

void Pic::acknowledge(int line) {
  uint8_t bit = static_cast<uint8_t>(1u << line);
  irr_ = static_cast<uint8_t>(irr_ & ~bit);
  isr_ |= bit;
}

}  // namespace pc
