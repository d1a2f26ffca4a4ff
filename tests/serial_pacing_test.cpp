#include <gtest/gtest.h>

#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "support/program_fixture.h"
#include "support/wire.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;
using testing_support::Wire;

struct PacingCase {
  const char* family;
  uint16_t radio_code;
  uint16_t divisor, options;
  int length;
  uint64_t pause_us;  // after each byte has left the transmitter
};
std::ostream& operator<<(std::ostream& os, const PacingCase& c) { return os << c.family; }

class PacingTest : public ProgramTest, public ::testing::WithParamInterface<PacingCase> {
 protected:
  PacingTest() {
    const PacingCase& c = GetParam();
    station().settings.radio_code = c.radio_code;
    machine().com(0).set_backend(&wire);
    station().radio.port = serial_open(station(), 0x3F8, 4, c.divisor, c.options, 2048);
  }
  ~PacingTest() override {
    serial_close(station(), station().radio.port);
    station().radio.port = nullptr;
    machine().com(0).set_backend(nullptr);
  }
  Wire wire;
};

TEST_P(PacingTest, PauseFlushThenOneByteAtATime) {
  const PacingCase& c = GetParam();
  machine().com(0).receive(0x55);  // an unread reply from before
  std::vector<uint8_t> bytes(c.length, 0x00);
  bytes.back() = 0x3B;
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(send_to_radio(station(), bytes.data(), c.length), SendResult::sent);
  uint64_t char_us = wire.format.char_time_us();
  EXPECT_EQ(machine().now_us() - t0, 20000 + c.length * (char_us + c.pause_us));
  ASSERT_EQ(wire.sent.size(), static_cast<size_t>(c.length));
  for (int i = 0; i < c.length; ++i)
    EXPECT_EQ(wire.sent[i].at_us - t0, 20000 + i * (char_us + c.pause_us) + char_us) << i;
  EXPECT_EQ(wire.bytes(), bytes);  // 00 bytes go as they are
  uint8_t reply[4];
  EXPECT_EQ(read_reply(station(), reply, 4, 0), 0);  // the old byte was emptied out
}

INSTANTIATE_TEST_SUITE_P(Families, PacingTest,
                         ::testing::Values(PacingCase{"Kenwood", 0x0100, 24, 0x0731, 14, 8000},
                                           PacingCase{"Yaesu", 0x0205, 24, 0x0731, 5, 50000},
                                           PacingCase{"TenTec", 0x0302, 96, 0x0331, 5, 50000}),
                         [](const ::testing::TestParamInfo<PacingCase>& info) {
                           return std::string(info.param.family);
                         });

// A CI-V bus with nothing but the echo on it.
class EchoBus final : public pc::SerialBackend {
 public:
  void transmit(uint8_t byte) override {
    if (receiver() != nullptr) receiver()->receive(byte);
  }
  void set_format(const pc::LineFormat&) override {}
  void set_lines(bool, bool) override {}
};

class CivPacingTest : public ProgramTest {};

TEST_F(CivPacingTest, BlockThenSixteenMillisecondsThenTheEcho) {
  EchoBus bus;
  machine().com(0).set_backend(&bus);
  station().radio.port = serial_open(station(), 0x3F8, 4, 96, 0x0331, 2048);
  const uint8_t frame[] = {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD};
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(send_to_radio(station(), frame, 6), SendResult::sent);
  // 20 ms (the line has been quiet since it opened, so the wait for a
  // quiet line costs nothing more); the 16 ms run from the end of the
  // block's last byte, and the echo is in by then.
  EXPECT_EQ(machine().now_us() - t0, 20000u + 6 * 8334 + 16000);
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  machine().com(0).set_backend(nullptr);
}

}  // namespace

namespace {

// A settings file can ask for a transmit queue that waits for CTS; with
// nothing on the line CTS never comes, and the pause after a byte must not
// wait for ever for the byte to leave.
TEST_F(CivPacingTest, ByteHeldBackByAHandshakeDoesNotHangTheSend) {
  station().settings.radio_code = 0x0100;  // Kenwood: a pause after each byte
  machine().com(0).set_backend(nullptr);
  using namespace serial_option;
  station().radio.port = serial_open(station(), 
      0x3F8, 4, 24, 0x0700 | kReceiveQueue | kTransmitQueue | kModemStatusIrq | kDtr | kRts | kNeedCts, 2048);
  ASSERT_NE(station().radio.port, nullptr);
  const uint8_t bytes[] = {'I', 'F', ';'};
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(send_to_radio(station(), bytes, 3), SendResult::sent);
  EXPECT_LT(machine().now_us() - t0, 500000u);
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
}

}  // namespace
