/*
 * Checks both directions of the Kenwood text protocol as pure functions, with no radio or clock
 * involved. One way, values become command texts ending in a semicolon. The other way, a
 * 38-character status reply is decoded into a Reading, which display_form turns into three texts
 * of fixed width. The reading and the texts are checked apart because they can differ: the display
 * drops digits that do not fit, or shows a character that is no digit, while the reading holds the
 * full value or zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "radio/display_form.h"
#include "radio/kenwood_frames.h"

namespace {

// Takes the command by its length, so a wrong length shows up as a wrong text.
std::string text(const kenwood::Command& c) { return std::string(c.text, c.length); }

// A frequency is eleven digits of plain hertz behind the VFO letter, so 14250000 gets three
// leading zeros. A channel is two hex digits behind the fixed "MC1": 0x05 gives MC105, and 0x123
// keeps only 23 and gives MC123. For the scan, the first argument is on or off and the second
// chooses the memory form MS over the VFO form SC.
TEST(KenwoodFrames, CommandTexts) {
  struct Case {
    kenwood::Command command;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {kenwood::freq_command('A', Frequency(14250000)), "FA00014250000;"},
      {kenwood::freq_command('B', Frequency(7050000)), "FB00007050000;"},
      {kenwood::freq_command('A', Frequency(144250000)), "FA00144250000;"},
      {kenwood::freq_command('A', Frequency(1800570)), "FA00001800570;"},
      {kenwood::mode_command('2'), "MD2;"},
      {kenwood::memory_command(0x05), "FN2;MC105;"},
      {kenwood::memory_command(0x0f), "FN2;MC10f;"},  // the walk-down's lower-case hex
      {kenwood::memory_command(0x123), "FN2;MC123;"},  // low byte only
      {kenwood::vfo_command('A'), "FN0;"},
      {kenwood::vfo_command('B'), "FN1;"},
      {kenwood::scan_command(true, false), "SC1;"},
      {kenwood::scan_command(false, false), "SC0;"},
      {kenwood::scan_command(true, true), "MS1;"},
      {kenwood::scan_command(false, true), "MS0;"},
      {kenwood::status_request(), "IF;"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(text(c.command), c.expected);
}

// Two letters, eleven digits and the semicolon make 14. Only the length is checked, not which
// digits are sent for such a value.
TEST(KenwoodFrames, FrequencyWiderThanItsFieldsStaysFourteenCharacters) {
  EXPECT_EQ(kenwood::freq_command('A', Frequency(0xFFFFFFFF)).length, 14);
}

// An "IF;" answer: frequency in hertz (11 digits), channel, mode, function.
std::string if_reply(const char* hz11, const char* channel2, char mode, char function) {
  std::string r = std::string("IF") + hz11 + "00000+0000000" + channel2 + "0" + mode + function + "000000;";
  // The decoder reads by position, so an argument of the wrong width would shift the fields behind
  // it; this catches it in the helper. With the right widths the channel is at 26 and 27, the mode
  // at 29, the function at 30 and the semicolon at 37.
  EXPECT_EQ(r.size(), 38u);
  return r;
}

Reading read(const std::string& r) {
  return kenwood::decode_status(reinterpret_cast<const uint8_t*>(r.data()), static_cast<int>(r.size()));
}

StatusTexts decode(const std::string& r) { return display_form(read(r)); }

// The frequency text has nine places. 14.250.00 fills them, a one-digit MHz value gets a blank in
// front, and 144.250.00 loses its last digit. The function digit picks the channel text: 0 and 1
// the VFOs, 2 the memory with its number, 3 COM; 4 leaves it blank, as 8 does for the mode.
TEST(KenwoodFrames, DecodesTheStatusReply) {
  struct Case {
    std::string reply;
    const char* freq;
    const char* mode;
    const char* channel;
  };
  const Case cases[] = {
      {if_reply("00014250000", "00", '2', '0'), "14.250.00", "USB ", " VFO-A  "},
      {if_reply("00144250000", "00", '4', '1'), "144.250.0", "FM  ", " VFO-B  "},
      {if_reply("00007050000", "00", '1', '3'), " 7.050.00", "LSB ", " COM    "},
      {if_reply("00014250000", "09", '3', '2'), "14.250.00", "CW  ", "MEMO 9  "},
      {if_reply("00014250000", "12", '5', '2'), "14.250.00", "AM  ", "MEMO 12 "},
      {if_reply("00001234560", "00", '6', '0'), " 1.234.56", "FSK ", " VFO-A  "},
      {if_reply("01296000000", "00", '7', '0'), "296.000.0", "CWN ", " VFO-A  "},  // 1 GHz digit not shown
      {if_reply("00014250000", "00", '8', '4'), "14.250.00", "    ", "        "},
  };
  for (const Case& c : cases) {
    StatusTexts t = decode(c.reply);
    EXPECT_STREQ(t.freq, c.freq) << c.reply;
    EXPECT_STREQ(t.mode, c.mode) << c.reply;
    EXPECT_STREQ(t.channel, c.channel) << c.reply;
  }
}

// The reading keeps what the texts drop: single hertz, the 1 GHz digit, and narrow CW as cw with a
// flag instead of a mode of its own. The channel number counts only with function 2.
TEST(KenwoodFrames, StatusReplyValues) {
  struct Case {
    std::string reply;
    uint32_t hz;
    ReportedMode mode;
    bool narrow;
    Channel channel;
  };
  const Channel vfo_a = Channel::of(Vfo::a);
  const Case cases[] = {
      {if_reply("00014250000", "00", '2', '0'), 14250000, ReportedMode::usb, false, vfo_a},
      {if_reply("00144250050", "00", '4', '1'), 144250050, ReportedMode::fm, false, Channel::of(Vfo::b)},
      {if_reply("00007050001", "00", '1', '3'), 7050001, ReportedMode::lsb, false, {Channel::Kind::com, 0}},
      {if_reply("00014250000", "09", '3', '2'), 14250000, ReportedMode::cw, false, Channel::memory_channel(9)},
      {if_reply("00014250000", "12", '7', '2'), 14250000, ReportedMode::cw, true, Channel::memory_channel(12)},
      {if_reply("00001234560", "00", '6', '0'), 1234560, ReportedMode::fsk, false, vfo_a},
      {if_reply("01296000000", "00", '5', '0'), 1296000000, ReportedMode::am, false, vfo_a},
      {if_reply("00014250000", "00", '8', '4'), 14250000, ReportedMode::none, false, Channel{}},
      // A digit that is none: no frequency, though the display shows what came.
      {if_reply("000142?0000", "00", '2', '0'), 0, ReportedMode::usb, false, vfo_a},
  };
  for (const Case& c : cases) {
    Reading r = read(c.reply);
    EXPECT_EQ(r.frequency.hz(), c.hz) << c.reply;
    EXPECT_EQ(r.mode, c.mode) << c.reply;
    EXPECT_EQ(r.narrow, c.narrow) << c.reply;
    EXPECT_EQ(r.channel, c.channel) << c.reply;
  }
  EXPECT_STREQ(decode(if_reply("000142?0000", "00", '2', '0')).freq, "14.2?0.00");
  // Position 31: the scan.
  std::string scanning = if_reply("00014250000", "00", '2', '0');
  EXPECT_FALSE(read(scanning).scanning);
  scanning[31] = '1';
  EXPECT_TRUE(read(scanning).scanning);
}

TEST(KenwoodFrames, ShortReplyBlanksAllThreeTexts) {
  std::string r = if_reply("00014250000", "00", '2', '0');
  for (int n : {0, 1, 37}) {
    // The buffer still holds the full reply; only the length passed is short, and 37 is the
    // nearest miss. The local name hides the helper read(), which could not pass such a length
    // anyway.
    Reading read = kenwood::decode_status(reinterpret_cast<const uint8_t*>(r.data()), n);
    EXPECT_EQ(read.frequency.hz(), 0u);
    StatusTexts t = display_form(read);
    EXPECT_STREQ(t.freq, "         ");
    EXPECT_STREQ(t.mode, "    ");
    EXPECT_STREQ(t.channel, "        ");
  }
}

}  // namespace
