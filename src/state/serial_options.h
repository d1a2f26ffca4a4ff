// The serial driver's option word: the high byte is written unchanged to
// the UART's line-control register, the low byte holds the driver's
// options.
#pragma once
#include <cstdint>

namespace serial_option {
constexpr uint16_t kReceiveQueue = 0x01;
constexpr uint16_t kTransmitQueue = 0x02;
constexpr uint16_t kLineStatusIrq = 0x04;
constexpr uint16_t kModemStatusIrq = 0x08;
constexpr uint16_t kDtr = 0x10;
constexpr uint16_t kRts = 0x20;
constexpr uint16_t kNeedCts = 0x40;
constexpr uint16_t kNeedDsr = 0x80;

// Line-control values of the high byte.
constexpr uint16_t kLine8N1 = 0x03;  // 8 data bits, no parity, 1 stop bit
constexpr uint16_t kLine8N2 = 0x07;  // 8 data bits, no parity, 2 stop bits

constexpr uint16_t word(uint16_t line_control, uint16_t options) {
  return static_cast<uint16_t>(line_control << 8 | options);
}
}  // namespace serial_option
