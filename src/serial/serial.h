// Interrupt-driven driver for the 8250-family UART.
#pragma once
#include <cstdint>

struct SerialPort;

// Option bits (low byte of the option word; the high byte is the UART's
// line-control value).
namespace serial_option {
constexpr uint16_t kReceiveQueue = 0x01;
constexpr uint16_t kTransmitQueue = 0x02;
constexpr uint16_t kLineStatusIrq = 0x04;
constexpr uint16_t kModemStatusIrq = 0x08;
constexpr uint16_t kDtr = 0x10;
constexpr uint16_t kRts = 0x20;
constexpr uint16_t kNeedCts = 0x40;
constexpr uint16_t kNeedDsr = 0x80;
}  // namespace serial_option

constexpr int kFlushReceive = 1;
constexpr int kFlushTransmit = 2;

SerialPort* serial_open(uint16_t address, uint16_t irq, uint16_t divisor, uint16_t options, uint16_t queue_size);
void serial_close(SerialPort* port);
void serial_flush(SerialPort* port, int which);
int serial_read(SerialPort* port, uint8_t* buffer, int n);
int serial_get_byte(SerialPort* port);
int serial_write(SerialPort* port, const uint8_t* bytes, int n);
int serial_put_byte(uint8_t byte, SerialPort* port);
