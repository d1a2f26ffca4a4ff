#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/program_fixture.h"

namespace {

using testing_support::ProgramTest;

class ScreenTest : public ProgramTest {};

TEST_F(ScreenTest, CellsLandInTheSegmentOfTheVideoMode) {
  machine().video().set_mode(7);
  put_cell(station(), 1, 1, 0x4E, 'X');  // first access, before anyone asked for the mode
  EXPECT_EQ(video_segment(station()), 0xB000);
  EXPECT_EQ(machine().video().read_access(0xB000)[0], 0x4E58);
  EXPECT_EQ(machine().video().read_access(0xB800)[0], 0x0720);
  EXPECT_EQ(get_cell(station(), 1, 1), 0x4E58);
}

// Each station writes the segment of its own machine's video mode, and
// the keys of its own keyboard: a mono station beside a colour one.
TEST_F(ScreenTest, EachStationHasTheScreenAndKeysOfItsOwnMachine) {
  pc::Machine mono_machine(std::make_unique<pc::VirtualClock>());
  mono_machine.video().set_mode(7);
  Station mono(mono_machine);
  put_cell(mono, 1, 1, 0x70, 'M');
  put_cell(station(), 1, 1, 0x1E, 'C');
  EXPECT_EQ(video_segment(mono), 0xB000);
  EXPECT_EQ(video_segment(station()), 0xB800);
  EXPECT_EQ(mono_machine.video().read_access(0xB000)[0], 0x704D);
  EXPECT_EQ(machine().video().read_access(0xB800)[0], 0x1E43);
  mono_machine.keyboard().push({'m', 0});
  EXPECT_FALSE(key_waiting(station()));
  ASSERT_TRUE(key_waiting(mono));
  EXPECT_EQ(read_key(mono), 'm');
}

TEST_F(ScreenTest, RunsWrapToTheNextRowAndStopAtTheEndOfTheScreen) {
  put_string(station(), 1, 1, 0x07, std::string(80, 'a').c_str());
  EXPECT_EQ(row_text(1), std::string(80, 'a'));
  EXPECT_EQ(cell(2, 1), 0x0720);
  put_string(station(), 1, 79, 0x07, "xyz");
  EXPECT_EQ(text_at(1, 79, 2), "xy");
  EXPECT_EQ(text_at(2, 1, 1), "z");
  put_string(station(), 25, 80, 0x1F, "!past the end");
  EXPECT_EQ(cell(25, 80), 0x1F21);
  fill_cells(station(), 25, 70, 0x07, '#', 5000);  // cut at the last cell, nothing beyond
  EXPECT_EQ(text_at(25, 70, 11), std::string(11, '#'));
}

TEST_F(ScreenTest, FillAndRecolour) {
  fill_cells(station(), 1, 1, 0x1E, ' ', 2000);
  EXPECT_EQ(cell(25, 80), 0x1E20);
  put_string(station(), 5, 10, 0x07, "LIST");
  set_attributes(station(), 5, 10, 0x70, 4);
  EXPECT_EQ(text_at(5, 10, 4), "LIST");
  EXPECT_EQ(attr(5, 13), 0x70);
  EXPECT_EQ(attr(5, 14), 0x1E);
  set_attributes(station(), 5, 10, 0x4E, 0);
  fill_cells(station(), 5, 10, 0x4E, 'Q', 0);
  EXPECT_EQ(cell(5, 10), 0x704C);
}

TEST_F(ScreenTest, CursorIsOneBasedAndZeroHidesIt) {
  set_cursor(station(), 10, 20);
  EXPECT_EQ(get_cursor(station()), 0x0A14);
  EXPECT_TRUE(machine().video().cursor_visible());
  set_cursor(station(), 0, 0);
  EXPECT_FALSE(machine().video().cursor_visible());
  EXPECT_EQ(machine().video().cursor_row(), 255);
}

TEST_F(ScreenTest, KeyCodesOfExtendedKeysAreScanPlus128) {
  press(0x3B);  // F1
  press(0x51);  // PgDn
  press(0x2D);  // Alt-X
  type("\r\x1b");
  machine().keyboard().push({187, 0});  // Alt+1,8,7 on the keypad types code 187
  const KeyCode expected[] = {key::kF1, key::kPgDn, key::kAltX, key::kEnter, key::kEsc, key::kF1};
  for (KeyCode k : expected) {
    ASSERT_TRUE(key_waiting(station()));
    EXPECT_EQ(read_key(station()), k);
  }
  EXPECT_FALSE(key_waiting(station()));
}

// What ran while a wait for a key was idle, one letter a call in the order
// of the calls: 'a' the alarm check, 'p' the status poll, 's' the status
// update, 'x' the wait's own work after a pass.
std::string g_ran;
int g_passes_before_key = 0;
void note_after_pass(Station&) { g_ran += 'x'; }

struct IdleCase {
  const char* name;
  IdleWork work;
  void (*after_pass)(Station& station);
  const char* one_pass;
};
std::ostream& operator<<(std::ostream& out, const IdleCase& c) { return out << c.name; }

class WaitForKeyTest : public ProgramTest, public ::testing::WithParamInterface<IdleCase> {
 protected:
  WaitForKeyTest() : saved_(screen_hooks) {
    g_ran.clear();
    screen_hooks.check_alarms = [](Station& station) {
      g_ran += 'a';
      // The key comes during the third pass's alarm check.
      if (--g_passes_before_key == 0) station.machine().keyboard().push({'k', 0});
    };
    screen_hooks.poll_radio_status = [](Station&) { g_ran += 'p'; };
    screen_hooks.update_status = [](Station&) { g_ran += 's'; };
  }
  ~WaitForKeyTest() override { screen_hooks = saved_; }

 private:
  ScreenHooks saved_;
};

TEST_P(WaitForKeyTest, RunsItsIdleWorkInOrderUntilAKeyComes) {
  const IdleCase& c = GetParam();
  g_passes_before_key = 3;
  EXPECT_EQ(wait_for_key(station(), c.work, c.after_pass), 'k');
  EXPECT_EQ(g_ran, std::string(c.one_pass) + c.one_pass + c.one_pass);
  EXPECT_FALSE(key_waiting(station()));
}

TEST_P(WaitForKeyTest, AWaitingKeyIsReadWithNoIdleWork) {
  type("k");
  EXPECT_EQ(wait_for_key(station(), GetParam().work, GetParam().after_pass), 'k');
  EXPECT_EQ(g_ran, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaitForKeyTest,
                         ::testing::Values(IdleCase{"SetupMenu", IdleWork::alarms, nullptr, "a"},
                                           IdleCase{"Window", IdleWork::alarms_and_status, nullptr, "as"},
                                           IdleCase{"ScanWindow", IdleWork::alarms_poll_and_status, nullptr, "aps"},
                                           IdleCase{"MainLoop", IdleWork::alarms_poll_and_status, &note_after_pass,
                                                    "apsx"}),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

}  // namespace
