// The 8250 UART's registers and their bits, as a driver and the UART model
// both know them.
#pragma once
#include <cstdint>

namespace pc {

namespace uart {

// Register offsets from the base address.
enum Register : uint16_t {
  kData = 0,             // receive buffer / transmit holding; divisor low with DLAB
  kInterruptEnable = 1,  // divisor high with DLAB
  kInterruptId = 2,
  kLineControl = 3,
  kModemControl = 4,
  kLineStatus = 5,
  kModemStatus = 6,
  kScratch = 7,
  kRegisterCount = 8,
};
// With the divisor latch bit of the line control set, offsets 0 and 1 are
// the divisor's low and high bytes.
constexpr uint16_t kDivisorLow = kData;
constexpr uint16_t kDivisorHigh = kInterruptEnable;

// Interrupt enable register.
constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kIerTransmitEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;
constexpr uint8_t kIerMask = 0x0F;

// Interrupt identification register: bit 0 clear while an interrupt is
// pending; bits 1-2 name the highest-priority one.
constexpr uint8_t kIirNonePending = 0x01;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kIirTransmitEmpty = 0x02;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirIdMask = 0x07;

// Line control register.
constexpr uint8_t kLcrWordLengthMask = 0x03;  // 5 + value data bits
constexpr uint8_t kLcrTwoStopBits = 0x04;
constexpr uint8_t kLcrParityEnable = 0x08;
constexpr uint8_t kLcrEvenParity = 0x10;
constexpr uint8_t kLcrStickParity = 0x20;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLcrDivisorLatch = 0x80;

// Modem control register.
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;  // gates the interrupt output onto the bus
constexpr uint8_t kMcrLoop = 0x10;
constexpr uint8_t kMcrMask = 0x1F;

// Line status register.
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrParityError = 0x04;
constexpr uint8_t kLsrFramingError = 0x08;
constexpr uint8_t kLsrBreak = 0x10;
constexpr uint8_t kLsrTransmitHoldingEmpty = 0x20;
constexpr uint8_t kLsrTransmitterEmpty = 0x40;
constexpr uint8_t kLsrReceiveErrors = kLsrOverrun | kLsrParityError | kLsrFramingError;
constexpr uint8_t kLsrErrors = kLsrReceiveErrors | kLsrBreak;

// Modem status register.
constexpr uint8_t kMsrDeltaCts = 0x01;
constexpr uint8_t kMsrDeltaDsr = 0x02;
constexpr uint8_t kMsrTrailingRing = 0x04;
constexpr uint8_t kMsrDeltaDcd = 0x08;
constexpr uint8_t kMsrDeltaMask = 0x0F;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRing = 0x40;
constexpr uint8_t kMsrDcd = 0x80;

// The crystal gives 1.8432 MHz; the bit rate is 115200 / divisor.
constexpr uint32_t kBaseBitRate = 115200;

}  // namespace uart

}  // namespace pc
