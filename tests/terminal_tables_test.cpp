// The pure parts of the terminal binding: glyphs, colours, layout.
#include <gtest/gtest.h>

#include <set>

#include "host/terminal/terminal_colour.h"
#include "host/terminal/terminal_cp437.h"
#include "host/terminal/terminal_display.h"

namespace {

using host::Palette;

// Codes below 0x20 are pictures here, not control characters: 0x18 is an up arrow. Code 0 shows as
// a space.
TEST(TerminalGlyphs, SpotChecks) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  // clang-format off
  const Case cases[] = {
      {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'}, {0xBA, U'║'},
      {0xDA, U'┌'}, {0xD9, U'┘'}, {0xC4, U'─'}, {0xB3, U'│'}, {0xC5, U'┼'}, {0xDB, U'█'},
      {0xDC, U'▄'}, {0xDF, U'▀'}, {0xB0, U'░'}, {0xB2, U'▓'}, {0x18, U'↑'}, {0x19, U'↓'},
      {0x1A, U'→'}, {0x1B, U'←'}, {0x10, U'►'}, {0x11, U'◄'}, {0x01, U'☺'}, {0x7F, U'⌂'},
      {0x82, U'é'}, {0xE1, U'ß'}, {0xF8, U'°'}, {0xFE, U'■'}, {'A', U'A'}, {'~', U'~'},
      {0x00, U' '},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(host::cp437_to_unicode(c.code), c.glyph) << std::hex << int(c.code);
}

// Starts at 1 because code 0 shares the space glyph with 0x20 and would count as a duplicate. The
// way back is checked from 0x80 up, where the code and the Unicode value differ.
TEST(TerminalGlyphs, EveryCodeHasItsOwnGlyphAndTypedCharactersMapBack) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code) {
    char32_t g = host::cp437_to_unicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(glyphs.insert(g).second) << "duplicate glyph for " << code;
    if (code >= 0x80) {
      EXPECT_EQ(host::unicode_to_cp437(g), code);
    }
  }
  // A character outside the code page gives no value rather than a substitute.
  EXPECT_EQ(host::unicode_to_cp437(U'€'), std::nullopt);
}

TEST(TerminalColours, PcOrderToCursesOrder) {
  // PC: black blue green cyan red magenta brown grey, then the bright ones.
  const int curses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The two orders differ by swapping bits 0 and 2, red and blue; green and the bright bit stay.
  // PC 3 (011) becomes 6 (110), and PC 14 (1110) becomes 11 (1011).
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(host::curses_colour(pc), curses[pc]) << pc;
}

TEST(TerminalColours, PairsCoverEveryCombinationWithGreyOnBlackAsPairZero) {
  for (Palette p : {Palette::kEight, Palette::kSixteen}) {
    int foregrounds = p == Palette::kSixteen ? 16 : 8;
    int backgrounds = p == Palette::kSixteen ? 16 : 8;
    std::set<int> pairs;
    // Goes through all attribute bytes: foreground in the low four bits, background in the high
    // four. With eight colours the top bit of each half is masked off, so 0x9E counts as
    // foreground 6 on background 1.
    for (int attribute = 0; attribute < 256; ++attribute) {
      host::CellLook look = host::look_for(static_cast<uint8_t>(attribute), p);
      // These stop the test, so pair_colours() below is not given a number outside its range.
      ASSERT_GE(look.pair, 0);
      ASSERT_LT(look.pair, host::pair_count(p));
      host::PairColours c = host::pair_colours(look.pair, p);
      int fg = attribute & (foregrounds - 1);
      int bg = (attribute >> 4) & (backgrounds - 1);
      EXPECT_EQ(c.foreground, host::curses_colour(fg)) << attribute;
      EXPECT_EQ(c.background, host::curses_colour(bg)) << attribute;
      pairs.insert(look.pair);
    }
    // With the range check above, this proves that no pair number goes unused.
    EXPECT_EQ(static_cast<int>(pairs.size()), host::pair_count(p));
    // Curses gives pair 0 a special role as the default pair, which init_pair() can't normally
    // redefine, so the common attribute 0x07 has to land there.
    EXPECT_EQ(host::look_for(0x07, p).pair, 0);
  }
}

// With eight colours the bright bit can't be part of the pair. Yellow, 14, loses it and becomes
// brown, 6, so 0x1E and 0x16 share a pair and differ in bold. With sixteen colours the pair itself
// holds the brightness and bold stays off.
TEST(TerminalColours, EightColoursShowBrightAsBold) {
  host::CellLook yellow_on_blue = host::look_for(0x1E, Palette::kEight);
  EXPECT_TRUE(yellow_on_blue.bold);
  EXPECT_EQ(yellow_on_blue.pair, host::look_for(0x16, Palette::kEight).pair);  // brown on blue
  host::PairColours c = host::pair_colours(yellow_on_blue.pair, Palette::kEight);
  EXPECT_EQ(c.foreground, 3);  // curses yellow
  EXPECT_EQ(c.background, 4);  // curses blue
  EXPECT_FALSE(host::look_for(0x16, Palette::kEight).bold);
  EXPECT_FALSE(host::look_for(0x1E, Palette::kSixteen).bold);
}

// Arguments are colours, then pairs, and both must suffice. Sixteen foregrounds on sixteen
// backgrounds need 256 pairs, so 256 colours with 64 pairs still gives the eight-colour palette,
// whose 8 x 8 combinations fit exactly.
TEST(TerminalColours, PaletteByTerminalCapabilities) {
  EXPECT_EQ(host::palette_for(256, 65536), Palette::kSixteen);
  EXPECT_EQ(host::palette_for(16, 256), Palette::kSixteen);
  EXPECT_EQ(host::palette_for(8, 64), Palette::kEight);
  EXPECT_EQ(host::palette_for(256, 64), Palette::kEight);
  EXPECT_EQ(host::palette_for(0, 0), Palette::kNone);
}

// Without colour the attribute selects a style instead: 0x01 underlines, 0x70 reverses and 0x00
// hides the text. Bit 3 adds bold to it, so 0x09 is bold and underlined.
TEST(TerminalColours, MonochromeAttributes) {
  struct Case {
    uint8_t attribute;
    bool bold, reverse, underline, invisible;
  };
  // clang-format off
  const Case cases[] = {
      {0x07, false, false, false, false}, {0x0F, true, false, false, false},
      {0x70, false, true, false, false},  {0x01, false, false, true, false},
      {0x09, true, false, true, false},   {0x00, false, false, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    host::CellLook look = host::look_for(c.attribute, Palette::kMono);
    // The cast makes the attribute print as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(look.bold, c.bold) << std::hex << int(c.attribute);
    EXPECT_EQ(look.reverse, c.reverse) << std::hex << int(c.attribute);
    EXPECT_EQ(look.underline, c.underline) << std::hex << int(c.attribute);
    EXPECT_EQ(look.invisible, c.invisible) << std::hex << int(c.attribute);
    EXPECT_EQ(look.pair, 0);
  }
}

// The picture is at most 25 by 80. If either dimension falls short, the last line goes to the
// notice and the picture gets the lines above it, cut to the terminal's width.
TEST(TerminalLayout, SmallTerminalsShowWhatFitsAboveTheNotice) {
  struct Case {
    int lines, columns;
    host::ScreenLayout expected;
  };
  // Rows count from 0: 24 lines leave 23 for the picture, with the notice on row 23. At 25 by 79
  // one missing column already costs a line. A single line holds just the notice, and a terminal
  // of no size gets neither.
  const Case cases[] = {
      {25, 80, {25, 80, false, 0}}, {50, 132, {25, 80, false, 0}}, {24, 80, {23, 80, true, 23}},
      {25, 79, {24, 79, true, 24}}, {10, 40, {9, 40, true, 9}},    {1, 20, {0, 20, true, 0}},
      {0, 0, {0, 0, false, 0}},
  };
  for (const Case& c : cases) {
    host::ScreenLayout l = host::layout_for(c.lines, c.columns);
    EXPECT_EQ(l.rows, c.expected.rows) << c.lines << "x" << c.columns;
    EXPECT_EQ(l.columns, c.expected.columns) << c.lines << "x" << c.columns;
    EXPECT_EQ(l.notice, c.expected.notice) << c.lines << "x" << c.columns;
    EXPECT_EQ(l.notice_row, c.expected.notice_row) << c.lines << "x" << c.columns;
  }
}

}  // namespace
