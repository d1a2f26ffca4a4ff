// The serial trace on the virtual clock: a line per burst in each
// direction, exact times, hex and printable, and the bytes passed on
// unchanged both ways.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "host/operator/tell_operator.h"
#include "host/serial/serial_trace.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

class FarEnd final : public pc::SerialBackend {
 public:
  void transmit(uint8_t byte) override { heard.push_back(byte); }
  void set_format(const pc::LineFormat&) override {}
  void set_lines(bool, bool) override {}
  void say(uint8_t byte) { receiver()->receive(byte); }
  std::vector<uint8_t> heard;
};

class Receiver final : public pc::LineReceiver {
 public:
  void receive(uint8_t byte) override { got.push_back(byte); }
  void receive_framing_error() override {}
  std::vector<uint8_t> got;
};

class SerialTraceTest : public ::testing::Test {
 protected:
  SerialTraceTest() : machine(std::make_unique<pc::VirtualClock>()) {
    file = open_memstream(&text, &size);
    trace = std::make_unique<host::SerialTrace>(file, "memory");
    line = std::make_unique<host::TracedLine>(machine, *trace, "COM1", far);
    line->attach(&uart);
    // 1200 bit/s 8N1: a character takes 8334 us.
    line->set_format(pc::LineFormat{1200, 8, 'N', 1});
  }
  ~SerialTraceTest() override {
    line.reset();
    trace.reset();  // closes the stream
    std::free(text);
  }
  // What the trace holds so far, without its times.
  std::vector<std::string> lines() {
    std::fflush(file);
    std::vector<std::string> out;
    std::string all(text, size);
    size_t start = 0;
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string l = all.substr(start, nl - start);
      out.push_back(l.substr(l.find(" COM1 ") + 1));
    }
    return out;
  }
  std::string time_of(size_t i) {
    std::fflush(file);
    std::string all(text, size);
    size_t start = 0;
    for (size_t k = 0; k < i; ++k) start = all.find('\n', start) + 1;
    std::string l = all.substr(start, all.find('\n', start) - start);
    return l.substr(l.find_first_not_of(' '), l.find(" COM1") - l.find_first_not_of(' '));
  }
  void send(std::initializer_list<uint8_t> bytes, bool echo) {
    for (uint8_t b : bytes) {
      machine.wait_us(8334);
      line->transmit(b);
      if (echo) far.say(b);
    }
  }

  pc::Machine machine;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file;
  std::unique_ptr<host::SerialTrace> trace;
  FarEnd far;
  Receiver uart;
  std::unique_ptr<host::TracedLine> line;
};

TEST_F(SerialTraceTest, FrameAndEchoAreALineEachAndPassUnchanged) {
  send({0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD}, true);
  machine.wait_us(50000);  // the silence ends both lines
  EXPECT_EQ(lines(), (std::vector<std::string>{"COM1 line 1200 bit/s 8N1", "COM1 TX  FE FE 20 E0 03 FD  |.. ...|",
                                               "COM1 RX  FE FE 20 E0 03 FD  |.. ...|"}));
  EXPECT_EQ(time_of(1), "8.334");
  EXPECT_EQ(far.heard, (std::vector<uint8_t>{0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD}));
  EXPECT_EQ(uart.got, far.heard);
}

TEST_F(SerialTraceTest, SilenceAndTheProgramTalkingEndABurst) {
  send({'I', 'F'}, false);
  machine.wait_us(30000);  // more than 20 ms of silence after the character time
  send({';'}, false);
  machine.wait_us(40000);
  far.say('?');
  machine.wait_us(10000);
  line->transmit('F');  // the program talks again: what the radio said is a line
  machine.wait_us(5000);
  far.say('!');
  machine.wait_us(100000);
  EXPECT_EQ(lines(), (std::vector<std::string>{"COM1 line 1200 bit/s 8N1", "COM1 TX  49 46  |IF|", "COM1 TX  3B  |;|",
                                               "COM1 RX  3F  |?|", "COM1 TX  46  |F|", "COM1 RX  21  |!|"}));
}

TEST_F(SerialTraceTest, LongBurstsAreCutAndTheLastIsWrittenAtTheEnd) {
  for (int i = 0; i < 40; ++i) far.say(static_cast<uint8_t>(i < 39 ? 'a' + i % 26 : 0x00));
  line.reset();  // the program ends mid-burst
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1].substr(0, 17), "COM1 RX  61 62 63");
  EXPECT_NE(l[1].find("|abcdefghijklmnopqrstuvwxyzabcdef|"), std::string::npos);
  EXPECT_NE(l[2].find("67 68 69 6A 6B 6C 6D 00  |ghijklm.|"), std::string::npos) << l[2];
}

class CapturedErrors final : public pc::OutputSink {
 public:
  void write(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// A trace that stops taking lines (a full disk) says so once on standard
// error, and the program goes on without it.
TEST(SerialTraceFailureTest, ATraceThatFailsLaterSaysSoOnce) {
  CapturedErrors errors;
  host::set_operator_output(&errors);
  {
    host::SerialTrace trace(std::fopen("/dev/full", "we"), "/dev/full");
    for (int i = 0; i < 3; ++i) trace.line(1000u * i, "COM1", "TX  FE FE 20 E0 03 FD");
  }
  host::set_operator_output(nullptr);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_EQ(errors.lines[0], std::string("tovril: cannot write the trace /dev/full: ") + std::strerror(ENOSPC) +
                                 "; the trace stops here\n");
}

}  // namespace
