/*
 * A bounded first-in, first-out queue of keystrokes that also gives one up out of turn.
 */
#include "pc/keyboard.h"

#include <algorithm>

namespace pc {

bool Keyboard::push(Keystroke k) {
  if (buffer_.size() >= kCapacity) return false;
  buffer_.push_back(k);
  return true;
}

Keystroke Keyboard::pop() {
  Keystroke k = buffer_.front();
  buffer_.pop_front();
  return k;
}

bool Keyboard::take(uint8_t ascii) {
  // Finds the oldest match only; a repeat of the character stays queued.
  auto it = std::find_if(buffer_.begin(), buffer_.end(), [ascii](const Keystroke& k) { return k.ascii == ascii; });
  if (it == buffer_.end()) return false;
  buffer_.erase(it);
  return true;
}

}  // namespace pc
