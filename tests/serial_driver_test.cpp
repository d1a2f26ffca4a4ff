#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/uart.h"
#include "serial/serial.h"
#include "state/station.h"
#include "support/program_fixture.h"
#include "support/wire.h"

namespace {

using namespace pc::uart;
using testing_support::ProgramTest;
using testing_support::Wire;

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kIc271Options = 0x0331;

class SerialDriverTest : public ProgramTest {
 protected:
  SerialDriverTest() { machine().com(0).set_backend(&wire); }
  ~SerialDriverTest() override {
    for (SerialPort* p : open_ports) serial_close(station(), p);
    machine().com(0).set_backend(nullptr);
  }
  SerialPort* open(uint16_t divisor = 96, uint16_t options = kIc271Options, uint16_t size = 2048,
                   uint16_t address = kCom1, uint16_t irq = 4) {
    SerialPort* p = serial_open(station(), address, irq, divisor, options, size);
    if (p != nullptr) open_ports.push_back(p);
    return p;
  }
  void close(SerialPort* p) {
    std::erase(open_ports, p);
    serial_close(station(), p);
  }
  uint8_t reg(uint16_t r) { return machine().inb(kCom1 + r); }
  // A byte arrives; the processor takes the interrupt at once.
  void receive(uint8_t b) {
    machine().com(0).receive(b);
    machine().service_interrupts();
  }

  struct Registers {
    uint8_t ier, lcr, mcr, dll, dlm, mask;
    pc::Isr vector;
    bool operator==(const Registers&) const = default;
  };
  Registers registers() {
    pc::Uart& u = machine().com(0);
    return {u.interrupt_enable(),
            u.line_control(),
            u.modem_control(),
            static_cast<uint8_t>(u.divisor() & 0xFF),
            static_cast<uint8_t>(u.divisor() >> 8),
            machine().pic().mask(),
            machine().get_vector(0x0C)};
  }

  Wire wire;
  std::vector<SerialPort*> open_ports;
};

TEST_F(SerialDriverTest, OpenProgramsTheLineAndHooksTheInterrupt) {
  pc::Isr before = machine().get_vector(0x0C);
  SerialPort* p = open();
  ASSERT_NE(p, nullptr);
  pc::Uart& u = machine().com(0);
  EXPECT_EQ(u.line_control(), 0x03);
  EXPECT_EQ(u.divisor(), 96);
  EXPECT_EQ(u.modem_control(), 0x0B);
  EXPECT_EQ(u.interrupt_enable(), 0x01);
  EXPECT_NE(machine().get_vector(0x0C), before);
  EXPECT_EQ(machine().pic().mask() & 0x10, 0);
  EXPECT_EQ(machine().pic().mask() | 0x10, pc::Pic::kBootMask | 0x10);
  EXPECT_EQ(wire.format, (pc::LineFormat{1200, 8, 'N', 1}));
  EXPECT_TRUE(wire.dtr);
  EXPECT_TRUE(wire.rts);
}

TEST_F(SerialDriverTest, KenwoodAndYaesuSettingsGive4800EightNTwo) {
  ASSERT_NE(open(24, 0x0731), nullptr);
  EXPECT_EQ(machine().com(0).line_control(), 0x07);
  EXPECT_EQ(wire.format, (pc::LineFormat{4800, 8, 'N', 2}));
}

TEST_F(SerialDriverTest, CloseLeavesEverythingAsItWasFound) {
  // Someone else's settings before the program: 2400 bit/s 7E1, DTR only.
  machine().outb(kCom1 + kLineControl, 0x80 | 0x1A);
  machine().outb(kCom1 + kData, 48);
  machine().outb(kCom1 + kInterruptEnable, 0);
  machine().outb(kCom1 + kLineControl, 0x1A);
  machine().outb(kCom1 + kModemControl, kMcrDtr);
  machine().outb(kCom1 + kInterruptEnable, kIerModemStatus);
  Registers before = registers();

  SerialPort* p = open();
  ASSERT_NE(p, nullptr);
  receive(0x33);  // an interrupt taken while open
  EXPECT_NE(registers(), before);
  close(p);
  EXPECT_EQ(registers(), before);
  EXPECT_EQ(machine().pic().in_service(), 0);
}

TEST_F(SerialDriverTest, FourSlotsAndNoFifth) {
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  const uint16_t lines[] = {4, 3, 2, 5};
  for (int i = 0; i < 4; ++i) EXPECT_NE(open(96, kIc271Options, 64, bases[i], lines[i]), nullptr) << i;
  EXPECT_EQ(open(96, kIc271Options, 64, 0x3F8, 4), nullptr);
  close(open_ports[1]);
  EXPECT_NE(open(96, kIc271Options, 64, 0x2F8, 3), nullptr);  // a freed slot serves again
}

// Each station has its serial ports to itself: four slots of its own,
// whatever another station holds, and a byte on its machine's line reaches
// its own port.
TEST_F(SerialDriverTest, EachStationHasItsOwnSlotsAndInterrupts) {
  pc::Machine other_machine(std::make_unique<pc::VirtualClock>());
  Station other(other_machine);
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  const uint16_t lines[] = {4, 3, 2, 5};
  SerialPort* theirs[4];
  for (int i = 0; i < 4; ++i) {
    theirs[i] = serial_open(other, bases[i], lines[i], 96, kIc271Options, 64);
    ASSERT_NE(theirs[i], nullptr) << i;
  }
  SerialPort* p = open();
  ASSERT_NE(p, nullptr);
  other_machine.com(0).receive(0x5A);
  other_machine.service_interrupts();
  receive(0x33);
  EXPECT_EQ(serial_get_byte(station(), p), 0x33);
  EXPECT_EQ(serial_get_byte(station(), p), -1);
  EXPECT_EQ(serial_get_byte(other, theirs[0]), 0x5A);
  for (SerialPort* q : theirs) serial_close(other, q);
}

// A station that goes with a port still open leaves no handler of its own
// on the machine's vector.
TEST_F(SerialDriverTest, AStationGoneWithAPortOpenPutsTheVectorBack) {
  pc::Machine other_machine(std::make_unique<pc::VirtualClock>());
  const pc::Isr before = other_machine.get_vector(0x0C);
  {
    Station other(other_machine);
    ASSERT_NE(serial_open(other, kCom1, 4, 96, kIc271Options, 64), nullptr);
    EXPECT_NE(other_machine.get_vector(0x0C), before);
  }
  EXPECT_EQ(other_machine.get_vector(0x0C), before);
}

TEST_F(SerialDriverTest, InterruptLineOutsideOneToSevenRefused) {
  for (uint16_t irq : {0, 8, 9}) EXPECT_EQ(open(96, kIc271Options, 2048, kCom1, irq), nullptr) << irq;
}

TEST_F(SerialDriverTest, ReceivedBytesComeBackAsZeroTo255) {
  SerialPort* p = open();
  for (uint8_t b : {0xFF, 0x00, 0xFE}) receive(b);
  EXPECT_EQ(serial_get_byte(station(), p), 255);
  EXPECT_EQ(serial_get_byte(station(), p), 0);
  EXPECT_EQ(serial_get_byte(station(), p), 254);
}

TEST_F(SerialDriverTest, NothingReceivedTimesOutAfterTheReadTimeout) {
  SerialPort* p = open();
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(serial_get_byte(station(), p), -1);
  EXPECT_EQ(machine().now_us() - t0, serial_read_timeout_us(96));
  // The time-out covers a character time and a USB adapter's burst gap,
  // and stays well under the waits before a reply is read.
  EXPECT_GT(serial_read_timeout_us(96), 2 * wire.format.char_time_us() + 16000);
  EXPECT_LT(serial_read_timeout_us(96), 100000u);
  EXPECT_LT(serial_read_timeout_us(24), serial_read_timeout_us(96));
}

TEST_F(SerialDriverTest, ReadTakesBytesThatArriveWithinTheTimeout) {
  SerialPort* p = open();
  wire.answer({1, 2, 3});
  uint8_t buf[8];
  EXPECT_EQ(serial_read(station(), p, buf, 8), 3);
  EXPECT_EQ(buf[2], 3);
}

TEST_F(SerialDriverTest, FlushDropsWhatCameBeforeAndKeepsWhatComesAfter) {
  SerialPort* p = open();
  receive(0x10);
  receive(0x11);
  serial_flush(station(), p, kFlushReceive);
  receive(0x12);
  EXPECT_EQ(serial_get_byte(station(), p), 0x12);
  EXPECT_EQ(serial_get_byte(station(), p), -1);
}

TEST_F(SerialDriverTest, FullReceiveQueueDropsTheNewestBytes) {
  SerialPort* p = open(96, kIc271Options, 4);
  for (uint8_t b = 1; b <= 6; ++b) receive(b);
  uint8_t buf[8] = {};
  EXPECT_EQ(serial_read(station(), p, buf, 8), 4);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  // The ring wraps: later bytes land at the start again.
  for (uint8_t b = 7; b <= 9; ++b) receive(b);
  EXPECT_EQ(serial_read(station(), p, buf, 8), 3);
  EXPECT_EQ(buf[2], 9);
}

TEST_F(SerialDriverTest, WriteSendsEachByteAtTheLinesPace) {
  SerialPort* p = open();
  const uint8_t frame[] = {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD};
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(serial_write(station(), p, frame, 6), 6);
  EXPECT_EQ(serial_put_byte(station(), 0x00, p), 0);
  machine().wait_us(10000);
  ASSERT_EQ(wire.sent.size(), 7u);
  for (size_t i = 0; i < wire.sent.size(); ++i) EXPECT_EQ(wire.sent[i].at_us - t0, (i + 1) * 8334) << i;
}

TEST_F(SerialDriverTest, TransmitQueueDrainsByInterrupt) {
  SerialPort* p = open(96, 0x0300 | serial_option::kReceiveQueue | serial_option::kTransmitQueue, 8);
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(serial_write(station(), p, bytes, 5), 5);
  EXPECT_EQ(serial_write(station(), p, bytes, 5), -1);  // no room for all five: nothing queued
  machine().wait_us(100000);
  EXPECT_EQ(wire.bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

}  // namespace

namespace {

// Option bits 6 and 7: each byte waits for CTS or DSR from the device, at
// most a few character times; a line that never raises it takes nothing.
TEST_F(SerialDriverTest, HandshakeWaitsForTheDevicesLineAndGivesUp) {
  struct Case {
    uint16_t options;
    uint8_t lines;
    int result;
  };
  // clang-format off
  const Case cases[] = {
      {0x0371, pc::kLineCts, 1}, {0x0371, pc::kLineDsr, -1}, {0x03B1, pc::kLineDsr, 1},
      {0x03B1, 0, -1},           {0x03F1, pc::kLineCts | pc::kLineDsr, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SerialPort* p = open(96, c.options);
    wire.lines = c.lines;
    wire.sent.clear();
    uint64_t t0 = machine().now_us();
    EXPECT_EQ(serial_write(station(), p, reinterpret_cast<const uint8_t*>("A"), 1), c.result) << std::hex << c.options;
    if (c.result < 0) {
      EXPECT_EQ(machine().now_us() - t0, serial_wait_bound_us(96));
      machine().wait_us(20000);
      EXPECT_TRUE(wire.sent.empty());
    }
    close(p);
  }
  // A few character times and an allowance, never more than 2 s.
  EXPECT_EQ(serial_wait_bound_us(96), 100000u + 4u * 11u * 96u * 1000000u / 115200u);
  EXPECT_EQ(serial_wait_bound_us(0xFFFF), 2000000u);
}

}  // namespace

namespace {

// The wait for a quiet line counts the quiet time already gone: only the
// rest of one read time-out since the last byte is waited for, and a line
// quiet for longer costs nothing.
TEST_F(SerialDriverTest, QuietLineWaitCountsTheQuietTimeGone) {
  SerialPort* p = open();
  machine().wait_us(1000);
  const uint64_t timeout = serial_read_timeout_us(96);
  struct Case {
    uint64_t quiet_us;  // since the last byte
    uint64_t waited_us;
  };
  const Case cases[] = {{0, timeout}, {10000, timeout - 10000}, {timeout, 0}, {timeout + 50000, 0}};
  for (const Case& c : cases) {
    receive(0x55);
    machine().wait_us(c.quiet_us);
    uint8_t drop;
    if (c.quiet_us != 0) serial_read(station(), p, &drop, 1);  // the byte is taken; the line stays quiet
    uint64_t t0 = machine().now_us();
    EXPECT_TRUE(serial_wait_quiet(station(), p, 250)) << c.quiet_us;
    EXPECT_EQ(machine().now_us() - t0, c.waited_us) << c.quiet_us;
  }
}

}  // namespace

namespace {

// An answer that has come whole ends the wait for a quiet line at once: its
// sender is done.
TEST_F(SerialDriverTest, QuietLineWaitEndsAtAWholeAnswer) {
  SerialPort* p = open();
  machine().wait_us(1000);
  for (uint8_t b : {0xFE, 0xFE, 0xE0, 0x20, 0xFB, 0xFD}) receive(b);
  uint64_t t0 = machine().now_us();
  EXPECT_TRUE(serial_wait_quiet(station(), p, 250, [](const uint8_t* bytes, int n) { return bytes[n - 1] == 0xFD; }));
  EXPECT_EQ(machine().now_us(), t0);
  receive(0xFE);
  EXPECT_TRUE(serial_wait_quiet(station(), p, 250, [](const uint8_t* bytes, int n) { return bytes[n - 1] == 0xFD; }));
  EXPECT_EQ(machine().now_us() - t0, serial_read_timeout_us(96)) << "a part of one waits a read time-out";
}

}  // namespace

namespace {

// The radio's answer, and a frame begun but not ended, as the radio layer
// tells them for the wait.
bool answer_ends(const uint8_t* bytes, int n) {
  const uint8_t answer[] = {0xFE, 0xFE, 0xE0, 0x20, 0xFB, 0xFD};
  return n >= 6 && std::equal(answer, answer + 6, bytes + n - 6);
}
bool frame_open(const uint8_t* bytes, int n) {
  for (int i = n - 1; i > 0; --i) {
    if (bytes[i] == 0xFD) return false;
    if (bytes[i] == 0xFE && bytes[i - 1] == 0xFE) return true;
  }
  return false;
}

// What has come in behind a whole answer is the next turn on the line: the
// wait goes on, a read time-out after a byte, and to the end of a frame
// begun however long its sender pauses inside it (bounded by the wait's
// own bound).
TEST_F(SerialDriverTest, QuietLineWaitGoesOnForWhatCameBehindTheAnswer) {
  const uint64_t timeout = serial_read_timeout_us(96);
  struct Case {
    const char* name;
    std::vector<uint8_t> behind;  // queued with the answer
    uint64_t rest_after_us;       // 20 00 FD then come this long after (0: never)
    bool quiet;
    uint64_t waited_us;
  };
  const Case cases[] = {
      {"a stray byte", {0x55}, 0, true, timeout},
      {"a frame begun", {0xFE, 0xFE, 0x00}, 0, false, 250000},
      {"a frame held and ended", {0xFE, 0xFE, 0x00}, 100000, true, 100000 + timeout},
  };
  for (const Case& c : cases) {
    SerialPort* p = open();
    machine().wait_us(100000);
    for (uint8_t b : {0xFE, 0xFE, 0xE0, 0x20, 0xFB, 0xFD}) receive(b);
    for (uint8_t b : c.behind) receive(b);
    if (c.rest_after_us != 0) {
      machine().schedule_in(c.rest_after_us, [this] {
        for (uint8_t b : {0x20, 0x00, 0xFD}) receive(b);
      });
    }
    uint64_t t0 = machine().now_us();
    EXPECT_EQ(serial_wait_quiet(station(), p, 250, &answer_ends, &frame_open), c.quiet) << c.name;
    EXPECT_EQ(machine().now_us() - t0, c.waited_us) << c.name;
    close(p);
  }
}

}  // namespace
