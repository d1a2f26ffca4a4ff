#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/civ_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const civ::Frame& f) { return Bytes(f.data(), f.data() + f.length); }

struct FrameCase {
  const char* name;
  civ::Frame frame;
  Bytes expected;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.name; }

class CivFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CivFrameTest, BytesOnTheWire) { EXPECT_EQ(bytes_of(GetParam().frame), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Frames, CivFrameTest,
    // clang-format off
    ::testing::Values(
        FrameCase{"Freq14_250_00ToIc271", civ::frequency_frame(0x20, Frequency(14250000), false),
                  {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD}},
        FrameCase{"Freq144_250_57", civ::frequency_frame(0x20, Frequency(144250570), false),
                  {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x70, 0x05, 0x25, 0x44, 0x01, 0xFD}},
        FrameCase{"Freq7_050_00ToIc735FourBytes", civ::frequency_frame(0x04, Frequency(7050000), true),
                  {0xFE, 0xFE, 0x04, 0xE0, 0x05, 0x00, 0x00, 0x05, 0x07, 0xFD}},
        FrameCase{"FourBytesDropsTheHundredsOfMhz", civ::frequency_frame(0x64, Frequency(144250000), true),
                  {0xFE, 0xFE, 0x64, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x44, 0xFD}},
        FrameCase{"ReadFrequency", civ::command_frame(0x20, civ::kReadFrequency), {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD}},
        FrameCase{"ReadMode", civ::command_frame(0x1C, civ::kReadMode), {0xFE, 0xFE, 0x1C, 0xE0, 0x04, 0xFD}},
        FrameCase{"ModeUsb", civ::command_frame(0x20, civ::kSetMode, 0x01), {0xFE, 0xFE, 0x20, 0xE0, 0x06, 0x01, 0xFD}},
        FrameCase{"VfoB", civ::command_frame(0x20, civ::kSelectVfo, 0x01), {0xFE, 0xFE, 0x20, 0xE0, 0x07, 0x01, 0xFD}},
        FrameCase{"MemoryChannel12", civ::command_frame(0x20, civ::kSelectMemory, 0x12),
                  {0xFE, 0xFE, 0x20, 0xE0, 0x08, 0x12, 0xFD}},
        FrameCase{"ScanStart", civ::command_frame(0x20, civ::kScan, 0x01), {0xFE, 0xFE, 0x20, 0xE0, 0x0E, 0x01, 0xFD}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// A reply buffer: the request frame, then the reply over it from position 0.
civ::ReplyBuffer reply_over_request(uint8_t command, const Bytes& reply) {
  // Zeroed first, so that positions beyond the request are defined. The request must go in before
  // the reply, or it would overwrite the reply's first bytes.
  civ::ReplyBuffer b{};
  civ::put_request(b, 0x20, command);
  for (size_t i = 0; i < reply.size() && i < b.size(); ++i) b[i] = reply[i];
  return b;
}
// clang-format on

std::string freq_text(const Bytes& reply, bool four_byte = false) {
  // Nine characters and the terminator.
  char text[10];
  civ::frequency_text(reply_over_request(civ::kReadFrequency, reply), four_byte, text);
  return text;
}

TEST(CivDecode, FrequencyText) {
  struct Case {
    Bytes reply;
    bool four_byte;
    const char* text;
  };
  // The digits start at position 5, lowest pair first: 00 05 25 14 00 reads as 0014250500 Hz,
  // shown as 14.250.50. The units of hertz are not shown, and a frequency below 10 MHz gets a
  // leading blank.
  const Case cases[] = {
      {{0xFE, 0xFE, 0xE0, 0x20, 0x03, 0x00, 0x05, 0x25, 0x44, 0x01, 0xFD}, false, "144.250.5"},  // 144.250.50
      {{0xFE, 0xFE, 0xE0, 0x20, 0x03, 0x50, 0x00, 0x25, 0x44, 0x01, 0xFD}, false, "144.250.5"},  // 144.250.05
      {{0xFE, 0xFE, 0xE0, 0x20, 0x03, 0x00, 0x05, 0x25, 0x14, 0x00, 0xFD}, false, "14.250.50"},
      {{0xFE, 0xFE, 0xE0, 0x04, 0x03, 0x00, 0x00, 0x05, 0x07, 0xFD}, true, " 7.050.00"},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x03, 0x00, 0x00, 0x00, 0x29, 0x12, 0xFD}, false, "229.000.0"},  // no 1 GHz digit
      {{0xFE, 0xFE, 0xE0, 0x20, 0x03, 0x00, 0x00, 0xAB, 0x14, 0x00, 0xFD}, false, "14.ab0.00"},  // garbled: hex letters
  };
  for (const Case& c : cases) EXPECT_EQ(freq_text(c.reply, c.four_byte), c.text);
}

TEST(CivDecode, NothingReceivedDecodesTheRequestLeftInTheBuffer) {
  // Positions 0-5 hold FE FE 20 E0 03 FD, the rest zero.
  EXPECT_EQ(freq_text({}), " 0.000.0f");
}

TEST(CivDecode, ModeText) {
  struct Case {
    Bytes reply;
    const char* text;
    bool known;
  };
  // Position 5 holds the mode and position 6 the filter. Mode 05 is the one here whose text
  // depends on both: with filter 00 it is SSB, with 01 or an FD in that place it is FM.
  const Case cases[] = {
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x00, 0x01, 0xFD}, "LSB ", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x01, 0x01, 0xFD}, "USB ", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x02, 0x02, 0xFD}, "AM  ", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x03, 0x01, 0xFD}, "CW  ", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x04, 0x01, 0xFD}, "RTTY", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x05, 0x00, 0xFD}, "SSB ", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x05, 0x01, 0xFD}, "FM  ", true},
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x05, 0xFD}, "FM  ", true},  // no filter byte: position 6 is the FD
      {{0xFE, 0xFE, 0xE0, 0x20, 0x04, 0x07, 0x01, 0xFD}, "    ", false},
      {{}, "    ", false},  // no reply: position 5 is the request's FD
  };
  for (const Case& c : cases) {
    char text[5];
    // An unknown mode returns false but still writes four blanks, so the text is checked in that
    // case too.
    EXPECT_EQ(civ::mode_text(reply_over_request(civ::kReadMode, c.reply), text), c.known) << c.text;
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
