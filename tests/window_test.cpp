/*
 * Draws frames, shadows, closed windows and a scrolling list on the 80 by 25 text screen and reads
 * the cells back. The frame and close tests first flood the screen with 'x' in attribute 0x07, so
 * a cell the drawing code touches, or wrongly leaves alone, shows up. The list tests work without
 * a screen at first: a key moves the selection, then scroll_into_view adjusts the first visible
 * entry. The last test runs the same scrolling through draw_scroll_list. Name comparison is
 * checked by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/settings.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

class WindowTest : public ProgramTest {
 protected:
  // A screen cell as cell() returns it: attribute in the high byte, character in the low, so 0x09
  // and 0xC9 give 0x09C9. The character must be 0 to 255; a negative one would spill its sign bits
  // over the attribute.
  uint16_t word(int attribute, int character) { return static_cast<uint16_t>(attribute << 8 | character); }
};

TEST_F(WindowTest, DoubleFrameDrawsOnlyItsOutline) {
  fill_cells(station(), 1, 1, 0x07, 'x', 2000);
  // Corners are given as top, left, bottom, right, and all four edges belong to the frame.
  draw_frame(station(), 9, 32, 15, 48, 0x09, FrameStyle::double_line, Shadow::none);
  EXPECT_EQ(cell(9, 32), word(0x09, 0xC9));
  EXPECT_EQ(cell(9, 48), word(0x09, 0xBB));
  EXPECT_EQ(cell(15, 32), word(0x09, 0xC8));
  EXPECT_EQ(cell(15, 48), word(0x09, 0xBC));
  for (int column = 33; column <= 47; ++column) {
    EXPECT_EQ(cell(9, column), word(0x09, 0xCD)) << column;
    EXPECT_EQ(cell(15, column), word(0x09, 0xCD)) << column;
  }
  for (int row = 10; row <= 14; ++row) {
    EXPECT_EQ(cell(row, 32), word(0x09, 0xBA)) << row;
    EXPECT_EQ(cell(row, 48), word(0x09, 0xBA)) << row;
    // The 15 columns between the sides keep their 'x': a frame does not clear what it surrounds.
    EXPECT_EQ(text_at(row, 33, 15), std::string(15, 'x')) << row;
  }
  // Outside the outline nothing changed.
  EXPECT_EQ(cell(8, 32), word(0x07, 'x'));
  // Column 49 and row 16 are where a shadow would fall, one cell beyond the frame.
  EXPECT_EQ(cell(9, 49), word(0x07, 'x'));
  EXPECT_EQ(cell(16, 48), word(0x07, 'x'));
}

// With the bottom row directly under the top one there is no row left for side pieces, only
// corners and horizontals.
TEST_F(WindowTest, FlatFrameIsTwoHorizontalRuns) {
  fill_cells(station(), 1, 1, 0x07, 'x', 2000);
  draw_frame(station(), 4, 10, 5, 14, 0x07, FrameStyle::single_line, Shadow::none);
  EXPECT_EQ(text_at(4, 10, 5), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(text_at(5, 10, 5), "\xC0\xC4\xC4\xC4\xD9");
  EXPECT_EQ(text_at(6, 10, 5), "xxxxx");
}

TEST_F(WindowTest, ShadowsCoverTheSameBand) {
  // The shadow lies one cell down and to the right: under a frame of rows 3-6 and columns 3-8 it
  // takes row 7, columns 4-9, and column 9, rows 4-7. Both kinds write attribute 0x70; blanks also
  // replaces the character, recoloured keeps the 'x'.
  for (Shadow shadow : {Shadow::blanks, Shadow::recoloured}) {
    fill_cells(station(), 1, 1, 0x07, 'x', 2000);
    draw_frame(station(), 3, 3, 6, 8, 0x07, FrameStyle::double_line, shadow);
    char expected = shadow == Shadow::blanks ? ' ' : 'x';
    for (int column = 4; column <= 9; ++column) {
      EXPECT_EQ(cell(7, column), word(0x70, expected)) << static_cast<int>(shadow) << " col " << column;
    }
    for (int row = 4; row <= 7; ++row)
      EXPECT_EQ(cell(row, 9), word(0x70, expected)) << static_cast<int>(shadow) << " row " << row;
    // The band starts one cell in, so the cells at its two outer ends stay as they were.
    EXPECT_EQ(cell(7, 3), word(0x07, 'x'));
    EXPECT_EQ(cell(3, 9), word(0x07, 'x'));
  }
}

TEST_F(WindowTest, CloseWindowBlanksItsRectangleInTheTextColour) {
  // Differs from the 0x07 of the fill, so the blanks must take their colour from the settings and
  // not from the cells they cover.
  station().settings.text_color = 0x1E;
  fill_cells(station(), 1, 1, 0x07, 'x', 2000);
  close_window(station(), 20, 29, 22, 51);
  for (int row = 20; row <= 22; ++row) {
    EXPECT_EQ(cell(row, 29), word(0x1E, ' '));
    EXPECT_EQ(cell(row, 51), word(0x1E, ' '));
    EXPECT_EQ(cell(row, 28), word(0x07, 'x'));
    EXPECT_EQ(cell(row, 52), word(0x07, 'x'));
  }
  EXPECT_EQ(cell(19, 40), word(0x07, 'x'));
  EXPECT_EQ(cell(23, 40), word(0x07, 'x'));
}

TEST(CompareNames, ComparesOverTheFirstTextsLengthAsUnsignedBytes) {
  // Only three characters are compared, so a prefix as first text counts as equal. The order of
  // the arguments matters: with NETWORK first, 'W' meets the end of NET and the result is
  // positive.
  EXPECT_EQ(compare_names("NET", "NETWORK"), 0);
  EXPECT_LT(compare_names("ABC     ", "ABD     "), 0);
  EXPECT_GT(compare_names("ZZ      ", "AA      "), 0);
  EXPECT_GT(compare_names("\xE9", "z"), 0);  // 233 sorts after 'z'
  EXPECT_GT(compare_names("NETWORK", "NET"), 0);
  // An empty first text compares nothing and so equals any name.
  EXPECT_EQ(compare_names("", "ANY"), 0);
}

struct ListStep {
  const char* name;
  int16_t selected, first_visible;  // before
  KeyCode key;
  int16_t want_selected, want_first;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ListStep& s) { return os << s.name; }

class ScrollListTest : public ::testing::TestWithParam<ListStep> {};

TEST_P(ScrollListTest, MovesTheSelectionAndScrollsOnlyAsFarAsNeeded) {
  const ListStep& s = GetParam();
  ScrollList list{s.selected, s.first_visible};
  // True means the key belongs to the list, even where the selection cannot move. The scrolling
  // comes second because it works from the new selection.
  EXPECT_TRUE(scroll_list_key(list, 40, s.key));
  scroll_into_view(list);
  EXPECT_EQ(list.selected, s.want_selected);
  EXPECT_EQ(list.first_visible, s.want_first);
}

// Nineteen rows are visible, first_visible to first_visible + 18, and a page is 18 entries. End on
// 40 entries selects 39 and shows from 39 - 18 = 21; PgDn from 30 would reach 48 and stops at 39.
INSTANTIATE_TEST_SUITE_P(FortyEntries, ScrollListTest,
                         ::testing::Values(ListStep{"DownPastLastRowScrollsByOne", 18, 0, key::kDown, 19, 1},
                                           ListStep{"EndShowsTheLastNineteen", 5, 0, key::kEnd, 39, 21},
                                           ListStep{"HomeShowsTheFirstNineteen", 39, 21, key::kHome, 0, 0},
                                           ListStep{"PgDnToLastVisibleRowDoesNotScroll", 0, 0, key::kPgDn, 18, 0},
                                           ListStep{"SecondPgDnScrolls", 18, 0, key::kPgDn, 36, 18},
                                           ListStep{"PgDnStopsAtTheLastEntry", 30, 21, key::kPgDn, 39, 21},
                                           ListStep{"PgUpStopsAtTheFirstEntry", 10, 0, key::kPgUp, 0, 0},
                                           ListStep{"UpAboveFirstVisibleScrolls", 10, 10, key::kUp, 9, 9},
                                           ListStep{"UpOnTheFirstEntryStays", 0, 0, key::kUp, 0, 0},
                                           ListStep{"DownOnTheLastEntryStays", 39, 21, key::kDown, 39, 21}),
                         [](const ::testing::TestParamInfo<ListStep>& info) { return std::string(info.param.name); });

TEST(ScrollListKeys, OtherKeysAreNotTheListsAndChangeNothing) {
  ScrollList list{5, 2};
  for (KeyCode k : {key::kLeft, key::kRight, key::kEnter, key::kF1, KeyCode{'a'}}) {
    // False leaves the key for the caller to handle.
    EXPECT_FALSE(scroll_list_key(list, 40, k)) << k;
    EXPECT_EQ(list.selected, 5);
    EXPECT_EQ(list.first_visible, 2);
  }
}

// The text is static so that the pointer outlives the call, but the next call overwrites it: a row
// must be drawn before the next name is asked for.
const char* entry_name(Station&, int index) {
  static std::string text;
  text = "ENTRY" + std::to_string(index);
  return text.c_str();
}

TEST_F(WindowTest, ScrollListDrawsNineteenRowsWithTheSelectionHighlighted) {
  station().settings.text_color = 0x0F;
  station().settings.hilite_color = 0x4E;
  ScrollList list{20, 0};
  draw_scroll_list(station(), list, 25, 66, 77, 67, entry_name);
  // Drawing scrolls too, and writes the result back into the list: entry 20 on the last row puts
  // 20 - 18 = 2 on the first.
  EXPECT_EQ(list.first_visible, 2);
  EXPECT_EQ(text_at(4, 67, 10), "ENTRY2    ");
  EXPECT_EQ(text_at(22, 67, 10), "ENTRY20   ");
  EXPECT_EQ(attr(22, 67), 0x4E);
  EXPECT_EQ(attr(22, 76), 0x4E);
  EXPECT_EQ(attr(21, 67), 0x0F);
  // Only 25 entries: with the first visible at 2 the last rows are empty.
  list.selected = 24;
  // Selecting 24 moves the first visible entry to 24 - 18 = 6, so rows 4 to 22 hold entries 6 to
  // 24.
  draw_scroll_list(station(), list, 25, 66, 77, 67, entry_name);
  EXPECT_EQ(text_at(4, 67, 10), "ENTRY6    ");
  EXPECT_EQ(text_at(22, 67, 10), "ENTRY24   ");
  // A list shorter than the window leaves blank rows below it.
  ScrollList shortlist{0, 0};
  draw_scroll_list(station(), shortlist, 3, 66, 77, 67, entry_name);
  // Row 7 held ENTRY9 from the draw before, so the blanks show that unused rows are overwritten.
  EXPECT_EQ(text_at(7, 67, 10), std::string(10, ' '));
  EXPECT_EQ(attr(7, 67), 0x0F);
}

}  // namespace
