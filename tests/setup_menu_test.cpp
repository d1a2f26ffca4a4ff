/*
 * Runs the whole setup menu on the simulated machine, typing keys and reading the screen cells,
 * bells and saved file they lead to. Keys are either queued before run_setup_menu starts or typed
 * by timed steps while it waits; a step checks what the step before it caused, since the program
 * handles keys only between steps. A change made in a setup window marks the settings as changed,
 * and leaving the menu then writes tovril.cfg. The mark outlives the menu, so tests that run it
 * twice see what carries over and what starts afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "command/interpreter.h"
#include "core/main_loop.h"
#include "screen/screen.h"
#include "ui/setup.h"
#include "faulty_files.h"
#include "setup_fixture.h"
#include "state/station.h"

namespace {

using namespace setup_testing;

// Each text is padded to the 15 columns between the menu's frame sides, so comparing it also
// checks the blanks.
const char* const kItemTexts[5] = {" ARS Callsign  ", " Radio Model   ", " Serial Port   ", " Time & Alarms ",
                                   " Screen Colors "};

class SetupMenuTest : public SetupFixture {
 protected:
  // The item highlighted on the setup screen, or -1.
  int selected_item() {
    // Stays -1 when no row carries the highlight; with several, the last one wins. The labels are
    // compared on the way, so a call while another screen is shown fails the test.
    int found = -1;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(text_at(10 + i, 33, 15), kItemTexts[i]);
      if (attr(10 + i, 33) == kHilite) found = i;
    }
    return found;
  }
  bool main_screen_shown() { return text_at(1, 71, 9) == "MAIN MENU"; }
  std::string message_bar() { return text_at(16, 23, 36); }
  std::filesystem::path cfg() const { return dir() / "tovril.cfg"; }
  // Opens the time and alarms window and switches the I.D. timer: a change.
  void change_something() {
    // Needs the selection on the first item: three steps down reach Time & Alarms, and two more
    // inside the window reach I.D. Timer. The closing ESC leaves only the window, so the caller
    // must type one more to leave the menu.
    keys({scan::kDown, scan::kDown, scan::kDown});
    type("\r");
    keys({scan::kDown, scan::kDown});
    type("\r\x1b");
  }
};

TEST_F(SetupMenuTest, DrawsTheSetupScreenAndMovesTheSelectionWithoutWrapping) {
  // 2000 cells are the full 80 by 25 screen. The Z left at row 5, column 5 would still be there if
  // the menu drew its parts without blanking first.
  fill_cells(station(), 1, 1, 0x07, 'Z', 2000);
  steps({[&] {
           EXPECT_EQ(setup_active(station()), 1);
           EXPECT_EQ(text_at(1, 70, 10), "SETUP MENU");
           EXPECT_EQ(attr(1, 1), kHilite);
           EXPECT_EQ(cell(2, 1), (kBorder << 8) | 0xDA);
           EXPECT_EQ(cell(24, 80), (kBorder << 8) | 0xD9);
           EXPECT_EQ(cell(9, 32), (kBorder << 8) | 0xC9);
           EXPECT_EQ(cell(15, 48), (kBorder << 8) | 0xBC);
           EXPECT_EQ(
               row_text(25),
               " F1 Help \xB3    Use cursor keys \x18\x19 and Enter \x11\xC4\xD9 to select item.    \xB3 ESC to exit ");
           expect_attributes(25, 1, 80, kHilite);
           EXPECT_EQ(cell(5, 5), (kText << 8) | ' ');  // the screen was blanked first
           EXPECT_EQ(selected_item(), 0);
           EXPECT_EQ(attr(11, 33), kText);
           press(scan::kUp);
         },
         [&] {
           EXPECT_EQ(selected_item(), 0);
           keys({scan::kDown, scan::kDown, scan::kDown, scan::kDown});
         },
         [&] {
           EXPECT_EQ(selected_item(), 4);
           press(scan::kDown);
         },
         [&] {
           EXPECT_EQ(selected_item(), 4);
           EXPECT_EQ(display_.bells, 0);
           // F9 and x mean nothing here and ring once each, which makes the 2 bells checked in the
           // next step; the arrow keys at either end of the list rang none.
           press(scan::kF9);
           type("x");
         },
         [&] {
           EXPECT_EQ(display_.bells, 2);
           type("\x1b");
         }});
  run_setup_menu(station());
  EXPECT_EQ(setup_active(station()), 0);
  EXPECT_TRUE(main_screen_shown());
  EXPECT_FALSE(std::filesystem::exists(cfg()));
}

TEST_F(SetupMenuTest, TheSelectionSurvivesWindowsAndHelpButNotLeaving) {
  steps({[&] {
           keys({scan::kDown, scan::kDown, scan::kDown});
           type("\r");
         },
         [&] {
           EXPECT_EQ(cell(9, 56), (kBorder << 8) | 0xC9);  // the time and alarms window
           type("\x1b");
         },
         [&] {
           EXPECT_EQ(selected_item(), 3);
           EXPECT_EQ(text_at(10, 57, 5), "     ");  // the window's rectangle blanked
           press(scan::kF1);
         },
         [&] {
           EXPECT_EQ(text_at(1, 76, 5), "HELP ");
           type("\x1b");
         },
         [&] {
           EXPECT_EQ(selected_item(), 3);
           type("\x1b");
         }});
  run_setup_menu(station());
  // A new run starts on the first item, although the last one was left on item 3. A second script
  // may be set here because the first ran to its end, which steps() checks.
  steps({[&] {
    EXPECT_EQ(selected_item(), 0);
    type("\x1b");
  }});
  run_setup_menu(station());
}

TEST_F(SetupMenuTest, HelpShowsItsTwoPagesWordForWord) {
  // Checks the colour of the first cell only; the text is compared over its full length.
  auto line = [&](int row, int column, const char* text) {
    EXPECT_EQ(text_at(row, column, static_cast<int>(std::strlen(text))), text) << "row " << row;
    EXPECT_EQ(attr(row, column), kText) << "row " << row;
  };
  // Kept apart because the page is checked twice: on opening, and again after a key on the second
  // page leads back to it.
  auto first_page = [&] {
    line(4, 2, " ARS Callsign - To enter in your callsign, use the");
    line(6, 2, "                Press \x11\xC4\xD9 Enter again to accept or ESC to ignore the changes.");
    line(9, 2, " Radio Model  - Use cursor keys \x18\x19 PgUp PgDn Home End to select the desired");
    line(14, 2, "                \x11\xC4\xD9 Enter to edit the serial port address and IRQ line or you");
    line(19, 2, " Time Offset    Enter to edit the Time Zone or Time Offset.  These two fields");
    line(22, 2, "                ESC to exit the window.");
    line(23, 72, " [More]");
    EXPECT_EQ(text_at(1, 76, 5), "HELP ");
    EXPECT_EQ(cell(2, 1), (kBorder << 8) | 0xDA);
  };
  // clang-format off
  std::vector<std::function<void()>> script = {
      [&] {
        press(scan::kDown);
        press(scan::kF1);
      },
      [&] {
        first_page();
        // The help table ends with an entry whose row is 0, so that row number can't be used for a
        // line of text.
        for (const HelpLine* l = setup_help_first_page; l->row != 0; ++l) line(l->row, l->column, l->text);
        press(scan::kUp);  // any key turns the page
      },
      [&] {
        line(5, 2, " Morse Code     Morse Code feedback option may be toggled ON/OFF by using the");
        line(10, 2, "                at 18 minutes past the hour.");
        line(16, 2, " Screen Color - Use cursor keys \x18\x19\x1B\x1A to select the desired field.  Press \x11\xC4\xD9");
        line(22, 2, "      SAVED TO THE CONFIGURATION FILE WHEN YOU EXIT FROM THE SETUP MENU.");
        EXPECT_EQ(text_at(23, 72, 7), "       ");  // no [More] on the second page
        for (const HelpLine* l = setup_help_second_page; l->row != 0; ++l) line(l->row, l->column, l->text);
        // A key on the last page turns back to the first instead of closing the help; ESC is what
        // closes it.
        type("q");
      },
      [&] {
        first_page();
        type("\x1b");
      },
      [&] {
        EXPECT_EQ(selected_item(), 1);
        EXPECT_EQ(text_at(4, 2, 10), "          ");
        type("\x1b");
      }};
  steps(script);
  run_setup_menu(station());
  EXPECT_EQ(display_.bells, 0);
}
// clang-format on

TEST_F(SetupMenuTest, AfterTheColoursWindowTheScreenIsDrawnInTheNewColours) {
  steps({[&] {
           keys({scan::kDown, scan::kDown, scan::kDown, scan::kDown});
           type("\r");
         },
         [&] {
           // Items run in pairs, foreground before background, one pair to a row: six steps right
           // reach the border's foreground, item 6, and five steps back reach the text's
           // background, item 1.
           keys({scan::kRight, scan::kRight, scan::kRight, scan::kRight, scan::kRight, scan::kRight});
           type("\r");  // border foreground 09h -> 0Ah
           keys({scan::kLeft, scan::kLeft, scan::kLeft, scan::kLeft, scan::kLeft});
           type("\r\x1b");  // text background 1Fh -> 2Fh
         },
         [&] {
           EXPECT_EQ(cell(2, 1), (0x0A << 8) | 0xDA);
           EXPECT_EQ(cell(9, 32), (0x0A << 8) | 0xC9);
           EXPECT_EQ(attr(11, 33), 0x2F);
           EXPECT_EQ(cell(20, 30), (0x2F << 8) | ' ');  // blanked again in the new text colour
           EXPECT_EQ(selected_item(), 4);
           type("\x1b");
         }});
  run_setup_menu(station());
  EXPECT_EQ(station().settings.border_color, 0x0A);
  EXPECT_EQ(station().settings.text_color, 0x2F);
}

TEST_F(SetupMenuTest, F8OnTheMainScreenOpensTheMenuAndTheRadioRestsMeanwhile) {
  // Times are microseconds from the start: F8 at 1 s, looks at 3 s and 8 s, ESC at 8 s, a last
  // look at 10 s.
  machine().schedule_in(1000000, [&] { press(scan::kF8); });
  machine().schedule_in(3000000, [&] {
    EXPECT_EQ(text_at(1, 70, 10), "SETUP MENU");
    EXPECT_EQ(setup_active(station()), 1);
    // Drops what the radio heard before and while the menu opened, so that the check at 8 s covers
    // just the five seconds between.
    take_heard();
  });
  machine().schedule_in(8000000, [&] {
    EXPECT_TRUE(take_heard().empty());  // no status poll while the menu is open
    EXPECT_EQ(text_at(1, 70, 10), "SETUP MENU");
    type("\x1b");
  });
  machine().schedule_in(10000000, [&] {
    EXPECT_TRUE(main_screen_shown());
    EXPECT_EQ(setup_active(station()), 0);
    EXPECT_FALSE(take_heard().empty());  // the poll is back
  });
  machine().set_time_limit(machine().now_us() + 11000000);
  // The main loop is not left by a key here; the time limit at 11 s, after the last scheduled
  // look, throws and ends it.
  EXPECT_THROW(run_main_loop(station()), pc::TimeLimitReached);
  EXPECT_EQ(display_.bells, 0);
}

// ---- saving on leaving

TEST_F(SetupMenuTest, NoChangeInASetupWindowLeavesTheFileAlone) {
  type("\x1b");
  run_setup_menu(station());
  EXPECT_FALSE(std::filesystem::exists(cfg()));  // not even created

  // A command changes the settings, but no setup window did.
  command("CALLSIGN=W1AW");
  // A filler that no settings image would match, so a write of any kind would change the file.
  write_file("tovril.cfg", std::string(74, 'k'));
  // Enter opens the callsign window on the first item, the first ESC closes it and the second
  // leaves the menu.
  type("\r\x1b\x1b");  // the callsign window, nothing typed
  run_setup_menu(station());
  EXPECT_EQ(read_file("tovril.cfg"), std::string(74, 'k'));
}

TEST_F(SetupMenuTest, OnceSomethingChangedEveryExitWritesTheFile) {
  command("CALLSIGN=W1AW");
  change_something();
  type("\x1b");
  run_setup_menu(station());
  std::string saved = read_file("tovril.cfg");
  ASSERT_EQ(saved.size(), 74u);
  // The length is given because the literal holds a zero, at which the plain constructor would
  // stop; the callsign's terminator is compared too.
  EXPECT_EQ(saved.substr(0, 5), std::string("W1AW\0", 5));  // the command's change goes along
  EXPECT_EQ(saved[68], 1);                                  // the I.D. timer
  EXPECT_EQ(display_.bells, 0);

  // With the file gone, its return proves that the second exit wrote it: the mark set by the
  // earlier change is still up.
  std::filesystem::remove(cfg());
  type("\x1b");  // nothing changed this time
  run_setup_menu(station());
  EXPECT_EQ(read_file("tovril.cfg"), saved);
  EXPECT_EQ(std::filesystem::directory_iterator(dir())->path().filename(), "tovril.cfg");  // no file left over
}

TEST_F(SetupMenuTest, AFailedSaveRingsAndSaysSoOnTheMainScreen) {
  FaultyFiles files;
  // Fewer than the 74 bytes of the image, so the write fails partway. The machine is handed a
  // pointer, so the object must live until the menu has returned.
  files.short_write = 40;  // the disk is full
  machine().dos().set_files(&files);
  write_file("tovril.cfg", std::string(74, 'k'));
  change_something();
  type("\x1b");
  uint64_t start = machine().now_us();
  steps({[&] {
          ASSERT_TRUE(main_screen_shown());
          EXPECT_EQ(setup_active(station()), 0);
          EXPECT_EQ(message_bar(), "       Can't save tovril.cfg        ");
          expect_attributes(16, 23, 36, kHilite);
          EXPECT_EQ(display_.bells, 1);
        }},
        2900);
  // The single step runs 2.9 s in, shortly before the message ends at 3 s. By then the menu has
  // closed and the message stands on the main screen; once the call returns the bar is blank
  // again.
  run_setup_menu(station());
  EXPECT_GE(machine().now_us() - start, 3000000u);  // shown for 3 seconds
  EXPECT_EQ(message_bar(), std::string(36, ' '));
  EXPECT_EQ(display_.bells, 1);
  // The failed write leaves the old content whole, and the count of one directory entry below
  // shows that no partial file stays beside it.
  EXPECT_EQ(read_file("tovril.cfg"), std::string(74, 'k'));
  EXPECT_EQ(station().settings.id_timer, 1);  // the change holds for the run
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
