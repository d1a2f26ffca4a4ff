/*
 * Checks the help pages on the emulated text screen while the help code is still running. Showing
 * help holds the test until a key ends it, so each test books its checks with later() before the
 * call. Each booked step looks at the page then on the screen and presses the key that turns the
 * page or leaves. What stands after the call checks the screen that help leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "state/settings.h"
#include "screen/screen.h"
#include "ui/help.h"
#include "ui/help_screen.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

constexpr uint8_t kText = 0x1F, kHilite = 0x4E, kBorder = 0x09;
constexpr uint8_t kScanF3 = 0x3D, kScanUp = 0x48;

class HelpTest : public ProgramTest {
 protected:
  HelpTest() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    station().settings.border_color = kBorder;
    // 2000 cells are the whole 80 by 25 screen, so any cell the help code does not clear or paint
    // still shows a Z.
    fill_cells(station(), 1, 1, 0x07, 'Z', 2000);
  }
  // `action` runs while the program waits for a key, `ms` from now.
  void later(uint64_t ms, std::function<void()> action) { machine().schedule_in(ms * 1000, std::move(action)); }

  void expect_line(int row, int column, const char* text) {
    EXPECT_EQ(text_at(row, column, static_cast<int>(std::strlen(text))), text) << "row " << row;
    EXPECT_EQ(attr(row, column), kText) << "row " << row;
  }
  void expect_frame_and_title() {
    // A cell holds its attribute in the high byte and its character in the low one: 0x09 and 0xDA
    // make 0x09DA, the upper left corner.
    EXPECT_EQ(cell(2, 1), (kBorder << 8) | 0xDA);
    EXPECT_EQ(cell(24, 80), (kBorder << 8) | 0xD9);
    EXPECT_EQ(text_at(1, 76, 5), "HELP ");
    EXPECT_EQ(attr(1, 79), kHilite);
  }
};

TEST_F(HelpTest, AnyKeyTurnsThePageAndEscRebuildsTheMainScreen) {
  // Proves that the booked steps ran; if show_help returned early, their expectations would be
  // skipped without a failure.
  int pages_seen = 0;
  later(10, [&] {
    ++pages_seen;
    expect_frame_and_title();
    EXPECT_EQ(row_text(4), "\xB3 F1 Help  - Brings up this menu.  Press ESC to quit." + std::string(26, ' ') + "\xB3");
    expect_line(23, 72, " [More]");
    expect_line(21, 2, "            please read the documentation.");
    // The cursor keys and the Enter key, in the PC character set.
    EXPECT_EQ(cell(10, 34), (kText << 8) | 0x18);
    EXPECT_EQ(cell(10, 35), (kText << 8) | 0x19);
    EXPECT_EQ(text_at(11, 34, 3), "\x11\xC4\xD9");
    EXPECT_EQ(text_at(5, 2, 78), std::string(78, ' '));  // the screen was cleared
    press(kScanF3);
  });
  later(20, [&] {
    ++pages_seen;
    expect_frame_and_title();
    expect_line(4, 2, " F7 Scan  - In MEMO mode, the radio will scan it's own memory channels.");
    expect_line(13, 2, " \x18\x19 Keys  - In MEMO mode, increments/decrements the radio memory channel.");
    expect_line(21, 2, " ESC      - Exit to the previous menu/window or exit from the program.");
    EXPECT_EQ(text_at(23, 2, 78), std::string(78, ' '));  // no [More] on the last page
    press(kScanUp);
  });
  // Up on the last page wrapped round, so the first page is back.
  later(30, [&] {
    ++pages_seen;
    expect_line(4, 2, " F1 Help  - Brings up this menu.  Press ESC to quit.");
    type("\x1b");
  });
  show_help(station());
  EXPECT_EQ(pages_seen, 3);
  EXPECT_EQ(text_at(1, 71, 9), "MAIN MENU");
  EXPECT_EQ(text_at(4, 2, 10), std::string(10, ' '));
  EXPECT_EQ(display_.bells, 0);
}

TEST_F(HelpTest, EmptyPageShowsFrameAndTitleOnlyAndRedrawIsOptional) {
  const HelpLine empty[] = {{0, 0, ""}};
  const HelpLine one[] = {{5, 10, "only line"}, {0, 0, ""}};
  later(10, [&] {
    expect_frame_and_title();
    for (int row = 3; row <= 23; ++row) EXPECT_EQ(text_at(row, 2, 78), std::string(78, ' ')) << row;
    type("a");
  });
  later(20, [&] {
    expect_line(5, 10, "only line");
    type("\x1b");
  });
  show_help_screen(station(), empty, one, false);
  // The last argument, false, leaves out the rebuilding of the main screen, so a blank screen in
  // the text colour remains.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(attr(1, 1), kText);
}

}  // namespace
