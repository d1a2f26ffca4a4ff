/*
 * Exercises the model of a PC serial port through reads and writes of its I/O ports. The fixture
 * connects a Wire to COM1, which records the line format, DTR, RTS and sent bytes and supplies the
 * modem input lines; received bytes are put into the port with receive(). Time is the machine's
 * simulated clock, which a line status read moves on while a character is being sent.
 */
#include <gtest/gtest.h>

#include "pc/uart.h"
#include "support/program_fixture.h"
#include "support/wire.h"

namespace {

using namespace pc::uart;
using testing_support::ProgramTest;
using testing_support::Wire;

constexpr uint16_t kCom1 = 0x3F8;

class UartTest : public ProgramTest {
 protected:
  // Members are built before the constructor body and destroyed after the destructor body, so the
  // port holds the wire's address only while the wire exists.
  UartTest() { machine().com(0).set_backend(&wire); }
  ~UartTest() override { machine().com(0).set_backend(nullptr); }
  void out(uint16_t reg, uint8_t v) { machine().outb(kCom1 + reg, v); }
  uint8_t in(uint16_t reg) { return machine().inb(kCom1 + reg); }
  // While the latch bit is set, the data and interrupt enable offsets reach the two halves of the
  // divisor: 384 (0x180) goes out as 0x80, then 0x01. The last write closes the latch, so lcr must
  // come without that bit.
  void program(uint16_t divisor, uint8_t lcr) {
    out(kLineControl, static_cast<uint8_t>(lcr | kLcrDivisorLatch));
    out(kData, static_cast<uint8_t>(divisor & 0xFF));
    out(kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    out(kLineControl, lcr);
  }
  Wire wire;
};

TEST_F(UartTest, FourPortsAtTheirAddressesAndLines) {
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  const int lines[] = {4, 3, 2, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(machine().com(i).base(), bases[i]);
    EXPECT_EQ(machine().com(i).irq_line(), lines[i]);
    machine().outb(bases[i] + kScratch, static_cast<uint8_t>(0x50 + i));
    EXPECT_EQ(machine().inb(bases[i] + kScratch), 0x50 + i);
  }
}

TEST_F(UartTest, LineControlAndDivisorGiveTheFormatOnceTheLatchCloses) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    pc::LineFormat format;
  };
  // The rate is 115200 divided by the divisor, so 96 gives 1200. In 0x1A the low two bits choose 7
  // data bits, the clear 0x04 means one stop bit, and 0x08 with 0x10 means even parity; 0x0A lacks
  // 0x10 and is odd.
  const Case cases[] = {
      {96, 0x03, {1200, 8, 'N', 1}},
      {24, 0x07, {4800, 8, 'N', 2}},
      {12, 0x1A, {9600, 7, 'E', 1}},
      {384, 0x0A, {300, 7, 'O', 1}},
  };
  for (const Case& c : cases) {
    int told = wire.formats_told;
    out(kLineControl, static_cast<uint8_t>(c.lcr | kLcrDivisorLatch));
    out(kData, static_cast<uint8_t>(c.divisor & 0xFF));
    out(kInterruptEnable, static_cast<uint8_t>(c.divisor >> 8));
    EXPECT_EQ(wire.formats_told, told);  // not while the latch is open
    EXPECT_EQ(in(kData), c.divisor & 0xFF);
    out(kLineControl, c.lcr);
    EXPECT_EQ(wire.format, c.format) << c.divisor;
    EXPECT_EQ(machine().com(0).divisor(), c.divisor);
  }
}

TEST_F(UartTest, ModemControlDrivesDtrAndRts) {
  out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(wire.dtr);
  EXPECT_TRUE(wire.rts);
  out(kModemControl, kMcrRts);
  EXPECT_FALSE(wire.dtr);
  EXPECT_TRUE(wire.rts);
}

TEST_F(UartTest, EachCharacterTakesItsTimeAtTheProgrammedRate) {
  program(96, 0x03);  // 1200 bit/s, 10 bits: 8334 us
  uint64_t t0 = machine().now_us();
  out(kData, 0x41);
  EXPECT_EQ(machine().com(0).line_control(), 0x03);
  // Busy: reading the line status waits for the end of the character.
  uint8_t lsr = in(kLineStatus);
  EXPECT_EQ(lsr & (kLsrTransmitHoldingEmpty | kLsrTransmitterEmpty), kLsrTransmitHoldingEmpty | kLsrTransmitterEmpty);
  // Ten bits at 1200 bit/s last 8333.3 us, rounded up to a whole microsecond.
  EXPECT_EQ(machine().now_us() - t0, 8334u);
  out(kData, 0x42);
  in(kLineStatus);
  ASSERT_EQ(wire.sent.size(), 2u);
  EXPECT_EQ(wire.sent[0].byte, 0x41);
  EXPECT_EQ(wire.sent[0].at_us - t0, 8334u);
  // Each character is rounded by itself: 16668 us, not the 16667 of 20 bits rounded together.
  EXPECT_EQ(wire.sent[1].at_us - t0, 2 * 8334u);
  // At 4800 bit/s 8N2 (11 bits) a character takes 2292 us.
  program(24, 0x07);
  t0 = machine().now_us();
  out(kData, 0x43);
  in(kLineStatus);
  EXPECT_EQ(machine().now_us() - t0, 2292u);
}

TEST_F(UartTest, InterruptReachesTheControllerOnlyThroughOut2) {
  out(kInterruptEnable, kIerReceivedData);
  machine().cli();  // look at the request, do not take it
  machine().com(0).receive(0x55);
  // 0x10 is the bit of IRQ 4, COM1's line. With OUT2 off the port still identifies its interrupt,
  // but the controller sees no request.
  EXPECT_EQ(machine().pic().requests() & 0x10, 0);
  EXPECT_EQ(in(kInterruptId), kIirReceivedData);
  out(kModemControl, kMcrOut2);
  EXPECT_NE(machine().pic().requests() & 0x10, 0);
  EXPECT_EQ(in(kData), 0x55);
  EXPECT_EQ(in(kInterruptId), kIirNonePending);
  EXPECT_EQ(machine().pic().requests() & 0x10, 0);  // the request went with it
  machine().sti();
}

TEST_F(UartTest, IdentificationByPriorityAndClearing) {
  out(kInterruptEnable, kIerReceivedData | kIerTransmitEmpty | kIerLineStatus);
  // Enabling the transmitter interrupt with the holding register empty raises it.
  EXPECT_EQ(in(kInterruptId), kIirTransmitEmpty);
  EXPECT_EQ(in(kInterruptId), kIirNonePending);  // reading it cleared it
  machine().com(0).receive(0x01);
  machine().com(0).receive(0x02);  // the first is lost: overrun
  // Overrun and received data are both pending, and line status ranks higher. Reading the line
  // status clears the overrun and lets the received data show next.
  EXPECT_EQ(in(kInterruptId), kIirLineStatus);
  uint8_t lsr = in(kLineStatus);
  EXPECT_TRUE(lsr & kLsrOverrun);
  EXPECT_TRUE(lsr & kLsrDataReady);
  EXPECT_EQ(in(kInterruptId), kIirReceivedData);
  EXPECT_EQ(in(kData), 0x02);
  EXPECT_EQ(in(kInterruptId), kIirNonePending);
  machine().com(0).receive_framing_error();
  EXPECT_TRUE(in(kLineStatus)&kLsrFramingError);
  EXPECT_FALSE(in(kLineStatus)&kLsrFramingError);  // cleared by the read
}

TEST_F(UartTest, ModemStatusShowsTheDevicesOwnLinesAndTheirChanges) {
  wire.lines = 0;  // a cable without handshake lines, or a radio switched off
  EXPECT_EQ(in(kModemStatus), 0);
  wire.lines = pc::kLineCts | pc::kLineDcd;
  EXPECT_EQ(in(kModemStatus), kMsrCts | kMsrDcd | kMsrDeltaCts | kMsrDeltaDcd);
  EXPECT_EQ(in(kModemStatus), kMsrCts | kMsrDcd);  // the changes are reported once
  wire.lines = pc::kLineRing;
  // Takes in the rise of the ring line, so the next read has only its fall to report.
  in(kModemStatus);
  wire.lines = 0;  // the ring ends
  EXPECT_EQ(in(kModemStatus), kMsrTrailingRing);
}

TEST_F(UartTest, NothingConnectedSendsIntoTheVoid) {
  machine().com(0).set_backend(nullptr);
  program(96, 0x03);
  out(kData, 0x41);
  // The character still finishes without a backend, so a program waiting for an empty transmitter
  // gets on.
  EXPECT_TRUE(in(kLineStatus)&kLsrTransmitterEmpty);
  EXPECT_EQ(in(kModemStatus) & (kMsrCts | kMsrDsr | kMsrDcd), 0);
  EXPECT_TRUE(wire.sent.empty());
}

}  // namespace
