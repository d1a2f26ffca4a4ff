/*
 * Draws the main screen and its status row on the emulated machine, then compares characters and
 * colours of the 80 by 25 text screen with literal rows. The fixture first sets distinct colours
 * and blanks all 2000 cells, so an undrawn cell reads as a space. Tests put texts into the
 * station's radio state and call update_status, which draws from them and may in turn change the
 * channel text, its hold and the VFO letter. That state lasts through a test, so the order of
 * updates matters: a frequency counts as changed against the one before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/radio_state.h"
#include "state/settings.h"
#include "screen/screen.h"
#include "support/program_fixture.h"
#include "ui/main_screen.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

// Attribute bytes: background in the high four bits, foreground in the low four. All four differ,
// so a check can tell which setting coloured a cell.
constexpr int kText = 0x0F, kHilite = 0x4E, kFreq = 0x0A, kBorder = 0x09;

class MainScreenTest : public ProgramTest {
 protected:
  MainScreenTest() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    station().settings.freq_color = kFreq;
    station().settings.border_color = kBorder;
    set_text(station().settings.callsign, "W1XYZ");
    fill_cells(station(), 1, 1, kText, ' ', 2000);
  }
  // Leaves channel_hold alone; a test whose channel text must survive a changed frequency sets the
  // hold to 1 before calling.
  void show(const char* freq, const char* mode, const char* channel) {
    set_text(station().radio.freq_text, freq);
    set_text(station().radio.mode_text, mode);
    set_text(station().radio.channel_text, channel);
    update_status(station());
  }
  // Moves the wall clock so that the PC's time of day reads h:m:s.
  void set_pc_time(int h, int m, int s) {
    pc::TimeOfDay now = machine().dos().time_of_day();
    // Adding only the difference avoids any need to know the date or time zone. With the clock at
    // 12:00:00, asking for 9:05:07 adds -3 * 3600 + 5 * 60 + 7 = -10493 seconds.
    wall_ += (h - now.hour) * 3600 + (m - now.minute) * 60 + (s - now.second);
    machine().dos().set_wall_clock(wall_);
  }
  std::time_t wall_ = 1797768000;  // the fixture's start
};

TEST_F(MainScreenTest, FixedPartsCellForCell) {
  draw_main_screen(station());
  EXPECT_EQ(row_text(1), " Tovril v1.00" + std::string(57, ' ') + "MAIN MENU ");
  EXPECT_EQ(attr(1, 1), kHilite);
  EXPECT_EQ(attr(1, 80), kHilite);
  EXPECT_EQ(row_text(2), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(row_text(5), "\xB3" + std::string(29, ' ') + "\xBA Callsign  W1XYZ \xBA" + std::string(30, ' ') + "\xB3");
  EXPECT_EQ(attr(5, 31), kBorder);
  EXPECT_EQ(attr(5, 33), kText);
  EXPECT_EQ(row_text(9), "\xB3" + std::string(18, ' ') + "\xBA \xDA" + std::string(36, '\xC4') + "\xBF \xBA" +
                             std::string(18, ' ') + "\xB3");
  // substr counts from 0 and the screen from 1, so the 38 cells are columns 22 to 59.
  EXPECT_EQ(row_text(15).substr(21, 38), "\xDA" + std::string(36, '\xC4') + "\xBF");
  EXPECT_EQ(row_text(24), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(row_text(25),
            " F1 Help \xB3 F2 Freq \xB3 F3 Mode \xB3 F4 VFO \xB3 F5 Memo \xB3 F6 Macro \xB3 F7 Scan \xB3 F8 Setup ");
  EXPECT_EQ(attr(25, 1), kHilite);
  EXPECT_EQ(attr(25, 80), kHilite);
}

TEST_F(MainScreenTest, TitleBarNameEndsAtColumn79) {
  draw_title_bar(station(), "HELP");
  EXPECT_EQ(text_at(1, 75, 6), " HELP ");
  EXPECT_EQ(text_at(1, 1, 14), " Tovril v1.00 ");
}

TEST_F(MainScreenTest, StatusRowAndBigDigits) {
  draw_main_screen(station());
  station().settings.hour_offset = 0;
  set_pc_time(9, 5, 7);
  show("14.250.00", "USB ", " VFO-A  ");
  EXPECT_EQ(row_text(16), "\xB3" + std::string(18, ' ') + "\xBA \xB3IC-271   USB   VFO-A    09:05:07 PST\xB3 \xBA" +
                              std::string(18, ' ') + "\xB3");
  EXPECT_EQ(attr(16, 23), kText);
  // Nine characters of four columns each fill columns 23 to 58, over four rows. The point has ink
  // only in row 13, so its columns are blank here.
  EXPECT_EQ(row_text(10).substr(22, 36),
            "  \xDC \xDC \xDC     \xDC\xDC\xDC \xDC\xDC\xDC \xDC\xDC\xDC     \xDC\xDC\xDC \xDC\xDC\xDC ");
  EXPECT_EQ(row_text(11).substr(22, 36), "  \xDB \xDB \xDB       \xDB \xDB   \xDB \xDB     \xDB \xDB \xDB \xDB ");
  EXPECT_EQ(row_text(12).substr(22, 36),
            "  \xDB \xDF\xDF\xDB     \xDB\xDF\xDF \xDF\xDF\xDB \xDB \xDB     \xDB \xDB \xDB \xDB ");
  EXPECT_EQ(row_text(13).substr(22, 36),
            "  \xDB   \xDB  \xDC  \xDB\xDC\xDC \xDC\xDC\xDB \xDB\xDC\xDB  \xDC  \xDB\xDC\xDB \xDB\xDC\xDB ");
  EXPECT_EQ(attr(10, 25), kFreq);
  // A cell holds its attribute in the high byte and its character in the low byte. The last glyph
  // ends in column 58.
  EXPECT_EQ(cell(10, 59), (kBorder << 8) | 0xB3) << "the box's right side is untouched";
}

TEST_F(MainScreenTest, SilentRadioBlanksTheDigitsAndColonDrawsItsGlyph) {
  show("14.250.00", "USB ", " VFO-A  ");
  show("         ", "    ", " VFO-A  ");
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(text_at(row, 23, 36), std::string(36, ' ')) << row;
  EXPECT_EQ(text_at(16, 32, 13), "      VFO-A  ");
  // F shows nothing but still takes four columns, which puts the colon's dots in column 6 instead
  // of 2.
  draw_big_digits(station(), 3, 1, kFreq, "F:");
  EXPECT_EQ(text_at(3, 1, 8), std::string(8, ' '));
  EXPECT_EQ(text_at(4, 1, 8), "     \xDC  ");
  EXPECT_EQ(text_at(5, 1, 8), "     \xDC  ");
}

TEST_F(MainScreenTest, BadFrequencyTextIsRefusedWhole) {
  show("14.250.00", "USB ", "MEMO 12 ");
  std::string before = row_text(10) + row_text(13);
  station().radio.channel_hold = 1;
  for (const char* bad : {"14.2A0.00", "14.250.0f", "-7.050.00", "14,250,00"}) {
    show(bad, "USB ", "MEMO 12 ");
    EXPECT_EQ(row_text(10) + row_text(13), before) << bad;
    EXPECT_STREQ(station().radio.channel_text, "MEMO 12 ") << bad;
    // With a hold of 1 the channel text would outlast an accepted change as well. An accepted
    // update would have reset the hold, so this check proves the refusal.
    EXPECT_EQ(station().radio.channel_hold, 1) << "nothing else changes: " << bad;
  }
}

struct ChannelStep {
  const char* freq;
  const char* channel_before;  // nullptr: left as it is
  uint16_t hold;
  const char* channel_after;
};

struct ChannelScenario {
  const char* name;
  std::vector<ChannelStep> steps;
};

std::ostream& operator<<(std::ostream& os, const ChannelScenario& s) { return os << s.name; }

class ChannelTextTest : public MainScreenTest, public ::testing::WithParamInterface<ChannelScenario> {};

TEST_P(ChannelTextTest, FrequencyChangeBlanksItUnlessHeldOrVfo) {
  int i = 0;
  for (const ChannelStep& s : GetParam().steps) {
    if (s.channel_before != nullptr) set_text(station().radio.channel_text, s.channel_before);
    station().radio.channel_hold = s.hold;
    set_text(station().radio.freq_text, s.freq);
    update_status(station());
    EXPECT_STREQ(station().radio.channel_text, s.channel_after) << "step " << i;
    // The hold is spent even when the frequency stays the same. In MacroThatDidNotRetune step 1
    // uses it up on an unchanged 14.250.00, so 14.255.00 blanks CQTEST in step 2.
    EXPECT_EQ(station().radio.channel_hold, 0) << "step " << i;
    ++i;
  }
}

// The first step of a scenario counts as a change too, as no frequency was shown before it;
// MemoryChannelUnheld rests on that.
INSTANTIATE_TEST_SUITE_P(Rules, ChannelTextTest,
                         // clang-format off
    ::testing::Values(
        // A macro CQTEST that retuned: the change it caused keeps the name,
        // an unchanged text keeps it too, the next change blanks it.
        ChannelScenario{"MacroThatRetuned",
                        {{"14.250.00", "CQTEST", 1, "CQTEST"},
                         {"14.250.00", nullptr, 0, "CQTEST"},
                         {" 7.050.00", nullptr, 0, "        "}}},
        // A macro that did not retune: the first change blanks the name.
        ChannelScenario{"MacroThatDidNotRetune",
                        {{"14.250.00", "        ", 0, "        "},
                         {"14.250.00", "CQTEST", 1, "CQTEST"},
                         {"14.255.00", nullptr, 0, "        "}}},
        ChannelScenario{"MemoryChannelUnheld", {{"14.250.00", "MEMO 12 ", 0, "        "}}},
        ChannelScenario{"VfoTextsAreNeverBlanked",
                        {{"14.250.00", " VFO-B  ", 0, " VFO-B  "}, {"14.255.00", nullptr, 0, " VFO-B  "},
                         {"         ", nullptr, 0, " VFO-B  "}}}),
    [](const ::testing::TestParamInfo<ChannelScenario>& info) { return std::string(info.param.name); });

TEST_F(MainScreenTest, VfoLetterClearedUnlessChannelShowsVfo) {
  station().radio.vfo_letter = 'B';
  show("14.250.00", "USB ", " VFO-B  ");
  EXPECT_EQ(station().radio.vfo_letter, 'B');
  station().radio.vfo_letter = 'A';
  // Without the hold the new frequency would blank MEMO 12, and the letter would be judged against
  // a blank channel.
  station().radio.channel_hold = 1;
  show("14.255.00", "USB ", "MEMO 12 ");
  EXPECT_EQ(station().radio.vfo_letter, 0);
}
// clang-format on

TEST_F(MainScreenTest, StationTimeAddsTheHourOffset) {
  struct Case {
    int offset, h, m, s;
    const char* shown;
  };
  // The hour wraps both ways while minutes and seconds pass through: 16 + 8 = 24 shows as 00, 3 -
  // 5 = -2 as 22.
  for (const Case& c : {Case{8, 16, 30, 5, "00:30:05"}, Case{-5, 3, 10, 0, "22:10:00"}, Case{0, 23, 59, 59, "23:59:59"},
                        Case{-12, 0, 0, 1, "12:00:01"}, Case{11, 13, 0, 0, "00:00:00"}}) {
    station().settings.hour_offset = static_cast<int16_t>(c.offset);
    set_pc_time(c.h, c.m, c.s);
    update_status(station());
    EXPECT_EQ(text_at(16, 47, 8), c.shown) << c.offset;
  }
}

// A settings value too wide for its column fills it with asterisks rather
// than show as another value (ARGONAUT9 cut is the model Argonaut); the
// program's own texts are cut.
TEST_F(MainScreenTest, LongValuesStayInTheirColumns) {
  set_text(station().settings.radio_name, "ARGONAUT9");
  std::memcpy(station().settings.zone_name, "ABCD", 4);  // a file's 4 bytes, no terminator
  station().radio.channel_hold = 1;
  show("14.250.00", "USB ", "MEMO 12 X");
  EXPECT_EQ(text_at(16, 23, 8), "********");
  EXPECT_EQ(text_at(16, 37, 8), "MEMO 12 ");
  EXPECT_EQ(text_at(16, 56, 3), "***");
  // The frame was not drawn in this test, so column 59 still has the fixture's blank where the
  // box's side would be.
  EXPECT_EQ(text_at(16, 59, 1), " ") << "the zone's fourth byte is not shown";
}

}  // namespace
