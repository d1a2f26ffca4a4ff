/*
 * Checks the Ten-Tec byte layouts without a radio or a serial line. Command runs are compared byte
 * for byte with tables. Status replies are built by hand, decoded to a reading and then checked
 * twice, once as display texts and once as plain values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "radio/display_form.h"
#include "radio/tentec_frames.h"

namespace {

std::vector<uint8_t> bytes(const tentec::Run& r) { return {r.bytes, r.bytes + r.length}; }

TEST(TentecFrames, CommandRuns) {
  struct Case {
    tentec::Run run;
    std::vector<uint8_t> expected;
  };
  // Digits travel as the values 0 to 9, with 0x2E after the MHz and 0x40 at the end, down to tens
  // of Hz: 7050570 Hz is 0 7 . 0 5 0 5 7. Only two MHz digits fit, so 144 MHz goes out as 4 4.
  const Case cases[] = {
      {tentec::freq_run(Frequency(14250000)), {0x01, 0x04, 0x2E, 0x02, 0x05, 0x00, 0x00, 0x00, 0x40}},
      {tentec::freq_run(Frequency(144250000)), {0x04, 0x04, 0x2E, 0x02, 0x05, 0x00, 0x00, 0x00, 0x40}},
      {tentec::freq_run(Frequency(7050570)), {0x00, 0x07, 0x2E, 0x00, 0x05, 0x00, 0x05, 0x07, 0x40}},
      {tentec::memory_run(12), {0x3A, 0x01, 0x02}},
      {tentec::memory_run(7), {0x3A, 0x00, 0x07}},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes(c.run), c.expected);
}

// Builds a full 30-byte reply: seven frequency digits, mode bits at 7, state bits at 9 and the
// memory number at 11. The other bytes stay zero. digits7 must hold at least seven values.
std::vector<uint8_t> reply(std::vector<uint8_t> digits7, uint8_t mode, uint8_t state, uint8_t channel) {
  std::vector<uint8_t> r(30, 0);
  for (int i = 0; i < 7; ++i) r[i] = digits7[i];
  r[7] = mode;
  r[9] = state;
  r[11] = channel;
  return r;
}

// The VFO letter a reading names: 'A', 'B', or 0 for none.
uint16_t vfo_letter(const Reading& r) {
  if (r.channel.kind == Channel::Kind::vfo_a) return 'A';
  return r.channel.kind == Channel::Kind::vfo_b ? 'B' : 0;
}

TEST(TentecFrames, DecodesTheStatusReply) {
  struct Case {
    std::vector<uint8_t> reply;
    const char* freq;
    const char* mode;
    const char* channel;
    uint16_t vfo_letter;
  };
  // State 0x04 is VFO B, 0x08 is VFO A and 0x10 is memory, whose number is packed two digits to a
  // byte, so 0x12 reads 12. Mode 0x84 still reads USB, while 0x06, with two mode bits set, gives a
  // blank. A digit of 0x0B is shown as the character 11 places after '0', which is ';'.
  const Case cases[] = {
      {reply({1, 4, 2, 5, 0, 5, 0}, 0x84, 0x04, 0), "14.250.50", "USB ", " VFO-B  ", 'B'},
      {reply({0, 7, 0, 5, 0, 0, 0}, 0x08, 0x08, 0), "07.050.00", "LSB ", " VFO-A  ", 'A'},
      {reply({2, 1, 3, 0, 0, 0, 0}, 0x02, 0x0C, 0), "21.300.00", "CW  ", " VFO-A  ", 'A'},  // A tested first
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x10, 0x10, 0x12), "14.250.00", "AM  ", "MEMO 12", 0},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x20, 0x10, 0x05), "14.250.00", "FM  ", "MEMO 05", 0},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x40, 0x00, 0), "14.250.00", "RTTY", "        ", 0},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x01, 0x08, 0), "14.250.00", "TUNE", " VFO-A  ", 'A'},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x06, 0x08, 0), "14.250.00", "    ", " VFO-A  ", 'A'},
      {reply({1, 0x0B, 2, 5, 0, 0, 0}, 0x04, 0x08, 0), "1;.250.00", "USB ", " VFO-A  ", 'A'},
  };
  for (const Case& c : cases) {
    Reading r = tentec::decode_status(c.reply.data(), 30);
    StatusTexts t = display_form(r);
    EXPECT_STREQ(t.freq, c.freq);
    EXPECT_STREQ(t.mode, c.mode);
    EXPECT_STREQ(t.channel, c.channel);
    EXPECT_EQ(vfo_letter(r), c.vfo_letter) << c.freq;
  }
}

TEST(TentecFrames, StatusReplyValues) {
  struct Case {
    std::vector<uint8_t> reply;
    uint32_t hz;
    ReportedMode mode;
    Channel channel;
  };
  // The seventh digit counts tens of Hz, so a final 3 in 07.050.03 gives 7050030. One value that
  // is no digit makes the whole frequency 0, though mode and channel still decode.
  const Case cases[] = {
      {reply({1, 4, 2, 5, 0, 5, 0}, 0x84, 0x04, 0), 14250500, ReportedMode::usb, Channel::of(Vfo::b)},
      {reply({0, 7, 0, 5, 0, 0, 3}, 0x08, 0x08, 0), 7050030, ReportedMode::lsb, Channel::of(Vfo::a)},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x10, 0x10, 0x12), 14250000, ReportedMode::am, Channel::memory_channel(12)},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x20, 0x10, 0x05), 14250000, ReportedMode::fm, Channel::memory_channel(5)},
      {reply({1, 4, 2, 5, 0, 0, 0}, 0x01, 0x00, 0), 14250000, ReportedMode::tune, Channel{}},
      {reply({1, 0x0B, 2, 5, 0, 0, 0}, 0x04, 0x08, 0), 0, ReportedMode::usb, Channel::of(Vfo::a)},  // no digit
  };
  for (const Case& c : cases) {
    Reading r = tentec::decode_status(c.reply.data(), 30);
    EXPECT_EQ(r.frequency.hz(), c.hz) << c.hz;
    EXPECT_EQ(r.mode, c.mode) << c.hz;
    EXPECT_FALSE(r.narrow) << c.hz;
    EXPECT_EQ(r.channel, c.channel) << c.hz;
  }
}

TEST(TentecFrames, ShortReplyBlanksAndNamesNoVfo) {
  std::vector<uint8_t> r = reply({1, 4, 2, 5, 0, 0, 0}, 0x04, 0x04, 0);
  // The buffer holds all 30 bytes, but the length passed is 29, so the length alone causes the
  // blanks.
  Reading read = tentec::decode_status(r.data(), 29);
  StatusTexts t = display_form(read);
  EXPECT_STREQ(t.freq, "         ");
  EXPECT_STREQ(t.mode, "    ");
  EXPECT_STREQ(t.channel, "        ");
  EXPECT_EQ(vfo_letter(read), 0);
}

}  // namespace
