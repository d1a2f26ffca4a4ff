// Channel 2 of the 8253/8254 interval timer, the one that feeds the PC
// speaker: the control word at 43h and the count at 42h. The model keeps
// what decides the speaker's tone (the count as loaded and the counting
// mode); it does not count, and reading the count gives FFh.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/io_bus.h"

namespace pc {

namespace pit {

constexpr uint16_t kChannel2Port = 0x42;
constexpr uint16_t kControlPort = 0x43;
// The timer's input clock: a third of the PC's 3.579545 MHz colour burst.
constexpr uint32_t kInputHz = 1193182;

// Control word: bits 7-6 pick the counter, 5-4 how the count is loaded,
// 3-1 the mode, bit 0 BCD counting.
constexpr uint8_t kSelectMask = 0xC0;
constexpr uint8_t kSelectChannel2 = 0x80;
constexpr uint8_t kAccessMask = 0x30;
constexpr uint8_t kAccessLatch = 0x00;  // latch the count for reading: no new count
constexpr uint8_t kAccessLow = 0x10;
constexpr uint8_t kAccessHigh = 0x20;
constexpr uint8_t kAccessLowHigh = 0x30;
constexpr uint8_t kModeMask = 0x0E;
// Mode 3, square wave: 011 in bits 3-1; the 8254 also takes 111.
constexpr uint8_t kModeSquareWave = 0x06;
constexpr uint8_t kModeSquareWaveAlias = 0x0E;
constexpr uint8_t kBcd = 0x01;

}  // namespace pit

class Timer2 final : public IoDevice {
 public:
  // Attaches ports 42h and 43h to `bus`.
  explicit Timer2(IoBus& bus);
  Timer2(const Timer2&) = delete;
  Timer2& operator=(const Timer2&) = delete;

  // Told whenever the count or the mode changes.
  void set_on_change(std::function<void()> on_change) { on_change_ = std::move(on_change); }

  // A count has been loaded since the last control word.
  bool loaded() const { return loaded_; }
  bool square_wave() const;
  // The count as the chip divides by it: 0 stands for 65536 (10000 in BCD).
  uint32_t divisor() const;

  // ---- IoDevice
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  void control(uint8_t word);
  void write_count(uint8_t byte);
  void changed();

  uint8_t access_ = pit::kAccessLowHigh;
  uint8_t mode_ = 0;
  bool bcd_ = false;
  bool loaded_ = false;
  bool high_next_ = false;  // low-then-high loading: the low byte is in
  uint8_t low_ = 0;
  uint16_t count_ = 0;
  std::function<void()> on_change_;
  PortHandle ports_;
};

}  // namespace pc
