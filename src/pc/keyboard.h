// The BIOS keyboard: the type-ahead buffer of (ASCII, scan code) pairs and
// the shift-state byte at 0040h:0017h.
#pragma once
#include <cstdint>
#include <cstddef>
#include <deque>

namespace pc {

struct Keystroke {
  uint8_t ascii;
  uint8_t scan;
};

class Keyboard {
 public:
  // The BIOS buffer holds 15 keystrokes; a key typed into a full buffer is lost.
  static constexpr size_t kCapacity = 15;
  // Bits of the status byte at 0040h:0017h.
  static constexpr uint8_t kNumLock = 0x20;

  bool empty() const { return buffer_.empty(); }
  size_t size() const { return buffer_.size(); }
  bool push(Keystroke k);
  Keystroke pop();  // precondition: !empty()
  Keystroke front() const { return buffer_.front(); }  // precondition: !empty()
  // Takes the first keystroke of character `ascii` out of the buffer,
  // wherever it stands (the others keep their order); false when none is.
  bool take(uint8_t ascii);
  void clear() { buffer_.clear(); }

  uint8_t status() const { return status_; }
  void set_status(uint8_t value) { status_ = value; }
  bool num_lock() const { return (status_ & kNumLock) != 0; }

 private:
  std::deque<Keystroke> buffer_;
  uint8_t status_ = 0;
};

}  // namespace pc
