#include "pc/keyboard.h"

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

}  // namespace pc
