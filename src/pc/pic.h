// The master 8259 programmable interrupt controller, as far as the program
// uses it: the mask register (port 21h), the non-specific end-of-interrupt
// command (20h written to port 20h), and edge-triggered request lines 0-7.
#pragma once
#include <cstdint>

#include "pc/io_bus.h"

namespace pc {

class Pic final : public IoDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kMaskPort = 0x21;
  static constexpr uint8_t kEoi = 0x20;
  // A usual mask after boot: timer, keyboard, cascade and the fixed disk
  // controller's line open; COM and LPT lines masked.
  static constexpr uint8_t kBootMask = 0xB8;

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  // A device drives its request line; a rising edge latches a request.
  void set_line(int line, bool level);
  // Highest-priority line ready to interrupt, or -1.
  int pending() const;
  // The processor takes the interrupt: the request moves into service.
  void acknowledge(int line);

  uint8_t mask() const { return imr_; }
  uint8_t in_service() const { return isr_; }
  uint8_t requests() const { return irr_; }

 private:
  uint8_t imr_ = kBootMask;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t levels_ = 0;
};

}  // namespace pc
