/*
 * Checks the translation between radio values and Yaesu bytes with no radio involved. In one
 * direction frequencies, channels, VFOs and modes become five-byte command blocks. In the other,
 * status replies built by the ft747, ft757 and ft990 helpers are decoded to a Reading. That
 * Reading is checked twice: as the fixed-width texts display_form makes of it, and as plain
 * values, where digits the texts drop are still present.
 */
#include <gtest/gtest.h>

#include <vector>

#include "radio/display_form.h"
#include "radio/yaesu_frames.h"

namespace {

using yaesu::Block;

// The command code is the last byte and its arguments stand before it. A frequency goes as decimal
// digit pairs in units of 10 Hz, lowest pair first: 14250000 Hz is 01 42 50 00 in those units and
// is sent as 00 50 42 01. A memory channel is written the same way, so 12 becomes 0x12, not 0x0C.
TEST(YaesuFrames, CommandBlocks) {
  struct Case {
    Block block;
    Block expected;
  };
  const Case cases[] = {
      {yaesu::freq_block(Frequency(14250000)), {0x00, 0x50, 0x42, 0x01, 0x0A}},
      {yaesu::freq_block(Frequency(7050000)), {0x00, 0x50, 0x70, 0x00, 0x0A}},
      {yaesu::freq_block(Frequency(144250500)), {0x50, 0x50, 0x42, 0x14, 0x0A}},
      {yaesu::memory_block(12), {0x00, 0x00, 0x00, 0x12, 0x02}},
      {yaesu::vfo_block('A'), {0x00, 0x00, 0x00, 0x00, 0x05}},
      {yaesu::vfo_block('B'), {0x00, 0x00, 0x00, 0x01, 0x05}},
      {yaesu::status_request(), {0x00, 0x00, 0x00, 0x00, 0x10}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.block, c.expected);
}

TEST(YaesuFrames, ModeBlockTakesTheVariantsCode) {
  struct Case {
    uint8_t low_byte;
    int mode_index;
    uint8_t code;
  };
  const Case cases[] = {
      {3, 1, 0x06}, {4, 1, 0x05}, {5, 1, 0x06}, {6, 1, 0x06},  // FM
      {3, 2, 0x02}, {4, 2, 0x02}, {5, 2, 0x03}, {6, 2, 0x03},  // CW
  };
  for (const Case& c : cases) {
    // A low byte from 3 to 6 has a variant; 2 and 7 just outside give null, hence the assertion
    // before the pointer is used.
    const yaesu::Variant* v = yaesu::find_variant(c.low_byte);
    ASSERT_NE(v, nullptr);
    Block expected{0x00, 0x00, 0x00, c.code, 0x0C};
    // The variant holds a pointer to a member of the mode table's entries, which selects the code
    // this radio uses. The same FM entry thus gives 0x05 for low byte 4 and 0x06 for the others.
    EXPECT_EQ(yaesu::mode_block(mode_table[c.mode_index].*(v->mode_code)), expected) << int(c.low_byte);
  }
  EXPECT_EQ(yaesu::find_variant(7), nullptr);
  EXPECT_EQ(yaesu::find_variant(2), nullptr);
}

struct Decoded {
  const char* freq;
  const char* mode;
  const char* channel;
};

// Padding counts, since whole strings are compared: a missing blank in a mode or channel text
// fails the case.
void expect_texts(const Reading& r, const Decoded& d) {
  StatusTexts t = display_form(r);
  EXPECT_STREQ(t.freq, d.freq);
  EXPECT_STREQ(t.mode, d.mode);
  EXPECT_STREQ(t.channel, d.channel);
}

// Builds a 23-byte reply that is zero except for the bytes the decoder is tested on: flags at 0,
// frequency at 2-5, channel at 21, mode flags at 22. The frequency vector must have four bytes, as
// it is indexed without a check.
std::vector<uint8_t> ft747(uint8_t flags, std::vector<uint8_t> freq4, uint8_t channel, uint8_t mode) {
  std::vector<uint8_t> r(23, 0);
  r[0] = flags;
  for (int i = 0; i < 4; ++i) r[2 + i] = freq4[i];
  r[21] = channel;
  r[22] = mode;
  return r;
}

TEST(YaesuFrames, DecodesFt747Replies) {
  struct Case {
    std::vector<uint8_t> reply;
    Decoded texts;
  };
  // The frequency is in decimal digit pairs of whole Hz, highest first: 14 25 15 00 is 14251500
  // Hz. Flag 0x08 selects VFO B and 0x10 memory, and memory wins when both are set, as in 0x18. In
  // the mode byte 0x80 adds the narrow N, so 0x84 is CWN. Digits above 9 are still shown as hex,
  // and mode bits that name no mode give blanks.
  const Case cases[] = {
      {ft747(0x00, {0x14, 0x25, 0x15, 0x00}, 0, 0x08), {"14.251.50", "USB ", " VFO-A  "}},
      {ft747(0x08, {0x07, 0x05, 0x00, 0x00}, 0, 0x10), {" 7.050.00", "LSB ", " VFO-B  "}},
      {ft747(0x18, {0x21, 0x30, 0x00, 0x00}, 12, 0x84), {"21.300.00", "CWN ", "MEMO 12"}},
      {ft747(0x10, {0x03, 0x56, 0x00, 0x00}, 3, 0x90), {" 3.560.00", "LSBN", "MEMO 3 "}},
      {ft747(0x00, {0x1A, 0xBC, 0xDE, 0xF0}, 0, 0x03), {"1A.BCD.EF", "    ", " VFO-A  "}},
  };
  for (const Case& c : cases) expect_texts(yaesu::decode_ft747(c.reply.data(), 23), c.texts);
  // Read to 22 bytes the reply still shows frequency and channel; the mode
  // flags are missing. Fewer blanks everything.
  std::vector<uint8_t> r = ft747(0x00, {0x14, 0x25, 0x00, 0x00}, 0, 0x08);
  // A length of 22 ends just before the mode byte at index 22; a length of 21 loses the channel
  // byte as well.
  expect_texts(yaesu::decode_ft747(r.data(), 22), {"14.250.00", "    ", " VFO-A  "});
  expect_texts(yaesu::decode_ft747(r.data(), 21), {"         ", "    ", "        "});
}

// Builds a 10-byte reply with flags at 0, channel at 4, frequency at 5-8 and mode at 9. Here the
// mode is a number, not a set of flags, and CW narrow has its own, 3.
std::vector<uint8_t> ft757(uint8_t flags, uint8_t channel, std::vector<uint8_t> freq4, uint8_t mode) {
  std::vector<uint8_t> r(10, 0);
  r[0] = flags;
  r[4] = channel;
  for (int i = 0; i < 4; ++i) r[5 + i] = freq4[i];
  r[9] = mode;
  return r;
}

TEST(YaesuFrames, DecodesFt757Replies) {
  struct Case {
    std::vector<uint8_t> reply;
    Decoded texts;
  };
  // Frequency bytes 5-8 as in the set-frequency block.
  const Case cases[] = {
      {ft757(0x00, 0, {0x00, 0x50, 0x42, 0x01}, 1), {"14.250.00", "USB ", " VFO-A  "}},
      {ft757(0x08, 0, {0x50, 0x50, 0x70, 0x00}, 0), {" 7.050.50", "LSB ", " VFO-B  "}},
      {ft757(0x10, 3, {0x00, 0x00, 0x13, 0x02}, 3), {"21.300.00", "CWN ", "MEMO 3  "}},
      {ft757(0x18, 9, {0x00, 0x25, 0x00, 0x03}, 5), {"30.025.00", "FM  ", "MEMO 9  "}},
      {ft757(0x00, 0, {0x50, 0x50, 0x42, 0x14}, 4), {"144.250.5", "AM  ", " VFO-A  "}},
      {ft757(0x00, 0, {0x00, 0x50, 0x42, 0x01}, 2), {"14.250.00", "CW  ", " VFO-A  "}},
      {ft757(0x00, 0, {0x00, 0x50, 0x42, 0x01}, 6), {"14.250.00", "    ", " VFO-A  "}},
  };
  // Mode 6 is past the known ones and shows blanks. From 100 MHz the nine-character field loses
  // its last digit: 144.250.50 is shown as 144.250.5.
  for (const Case& c : cases) expect_texts(yaesu::decode_ft757(c.reply.data(), 10), c.texts);
  std::vector<uint8_t> r = ft757(0x00, 0, {0x00, 0x50, 0x42, 0x01}, 1);
  // One byte short blanks the whole reading, though only the mode byte is missing; there is no
  // partial result as for the FT-747.
  expect_texts(yaesu::decode_ft757(r.data(), 9), {"         ", "    ", "        "});
}

// Builds a 19-byte reply. VFO B is bit 0x02 of the first flag byte, while memory is bit 0x40 of
// the second; the channel is at 3, the frequency at 5-7 and the mode at 11.
std::vector<uint8_t> ft990(uint8_t flags0, uint8_t flags1, uint8_t channel, std::vector<uint8_t> freq3, uint8_t mode) {
  std::vector<uint8_t> r(19, 0);
  r[0] = flags0;
  r[1] = flags1;
  r[3] = channel;
  for (int i = 0; i < 3; ++i) r[5 + i] = freq3[i];
  r[11] = mode;
  return r;
}

TEST(YaesuFrames, DecodesFt990Replies) {
  struct Case {
    std::vector<uint8_t> reply;
    Decoded texts;
  };
  // The frequency is a binary number, high byte first, in units of 10 Hz: 0x15BE68 is 1425000, or
  // 14250000 Hz. Below 10 MHz the text keeps a leading zero, where the other two decoders' texts
  // have a blank.
  const Case cases[] = {
      {ft990(0x00, 0x00, 0, {0x15, 0xBE, 0x68}, 1), {"14.250.00", "USB ", " VFO-A  "}},
      {ft990(0x02, 0x00, 0, {0x0A, 0xC2, 0x1A}, 0), {"07.050.50", "LSB ", " VFO-B  "}},
      {ft990(0x02, 0x40, 42, {0x15, 0xBE, 0x68}, 5), {"14.250.00", "RTTY", "MEMO 42"}},
      {ft990(0x00, 0x40, 7, {0x15, 0xBE, 0x68}, 6), {"14.250.00", "PKT ", "MEMO 7 "}},
      {ft990(0x00, 0x00, 0, {0x15, 0xBE, 0x68}, 2), {"14.250.00", "CW  ", " VFO-A  "}},
      {ft990(0x00, 0x00, 0, {0x15, 0xBE, 0x68}, 3), {"14.250.00", "AM  ", " VFO-A  "}},
      {ft990(0x00, 0x00, 0, {0x15, 0xBE, 0x68}, 4), {"14.250.00", "FM  ", " VFO-A  "}},
      {ft990(0x00, 0x00, 0, {0x15, 0xBE, 0x68}, 7), {"14.250.00", "    ", " VFO-A  "}},
      // Eight digits (from 100 MHz) take the three-MHz shape.
      {ft990(0x00, 0x00, 0, {0xDC, 0x1B, 0xA8}, 1), {"144.250.0", "USB ", " VFO-A  "}},
  };
  for (const Case& c : cases) expect_texts(yaesu::decode_ft990(c.reply.data(), 19), c.texts);
  std::vector<uint8_t> r = ft990(0x00, 0x00, 0, {0x15, 0xBE, 0x68}, 1);
  // The bytes filled in above all lie within the first 18, yet a reply that is not complete is not
  // decoded.
  expect_texts(yaesu::decode_ft990(r.data(), 18), {"         ", "    ", "        "});
}

// Checks what the texts cannot show. Narrow is a flag beside the mode, so CWN is cw with narrow
// set, and 21300070 Hz keeps the 70 Hz that its text cuts. A garbled frequency gives 0 Hz, but the
// flags of that reply are still decoded and report VFO B.
TEST(YaesuFrames, StatusBlockValues) {
  struct Case {
    const char* name;
    // The three decoders share this signature, which lets one table drive them all.
    Reading (*decode)(const uint8_t*, int);
    std::vector<uint8_t> reply;
    uint32_t hz;
    ReportedMode mode;
    bool narrow;
    Channel channel;
  };
  // clang-format off
  const Case cases[] = {
      {"FT747Vfo", yaesu::decode_ft747, ft747(0x00, {0x14, 0x25, 0x15, 0x00}, 0, 0x08), 14251500,
       ReportedMode::usb, false, Channel::of(Vfo::a)},
      {"FT747Memory", yaesu::decode_ft747, ft747(0x18, {0x21, 0x30, 0x00, 0x70}, 12, 0x84), 21300070,
       ReportedMode::cw, true, Channel::memory_channel(12)},
      {"FT747Garbled", yaesu::decode_ft747, ft747(0x08, {0x1A, 0xBC, 0xDE, 0xF0}, 0, 0x03), 0,
       ReportedMode::none, false, Channel::of(Vfo::b)},
      {"FT757Vfo", yaesu::decode_ft757, ft757(0x08, 0, {0x50, 0x50, 0x70, 0x00}, 0), 7050500,
       ReportedMode::lsb, false, Channel::of(Vfo::b)},
      {"FT757Memory", yaesu::decode_ft757, ft757(0x10, 3, {0x00, 0x00, 0x13, 0x02}, 3), 21300000,
       ReportedMode::cw, true, Channel::memory_channel(3)},
      {"FT757From100MHz", yaesu::decode_ft757, ft757(0x00, 0, {0x50, 0x50, 0x42, 0x14}, 4), 144250500,
       ReportedMode::am, false, Channel::of(Vfo::a)},
      {"FT990Vfo", yaesu::decode_ft990, ft990(0x02, 0x00, 0, {0x0A, 0xC2, 0x1A}, 0), 7050500,
       ReportedMode::lsb, false, Channel::of(Vfo::b)},
      {"FT990Memory", yaesu::decode_ft990, ft990(0x02, 0x40, 42, {0x15, 0xBE, 0x68}, 6), 14250000,
       ReportedMode::packet, false, Channel::memory_channel(42)},
      {"FT990From100MHz", yaesu::decode_ft990, ft990(0x00, 0x00, 0, {0xDC, 0x1B, 0xA8}, 5), 144250000,
       ReportedMode::rtty, false, Channel::of(Vfo::a)},
  };
  // clang-format on
  for (const Case& c : cases) {
    Reading r = c.decode(c.reply.data(), static_cast<int>(c.reply.size()));
    EXPECT_EQ(r.frequency.hz(), c.hz) << c.name;
    EXPECT_EQ(r.mode, c.mode) << c.name;
    EXPECT_EQ(r.narrow, c.narrow) << c.name;
    EXPECT_EQ(r.channel, c.channel) << c.name;
  }
}

}  // namespace
