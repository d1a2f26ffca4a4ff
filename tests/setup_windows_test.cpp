/*
 * Opens each setup window directly, without the menu around it, and checks three things: what is
 * drawn, what the keys store in station().settings, and whether settings_changed is set. Window
 * calls block until ESC or a choice closes them, so keys are queued beforehand or typed by timed
 * steps, each looking at the result of the one before. The changed flag stays up once set; tests
 * that judge several edits clear it between them. Closing a window blanks its rectangle, which
 * several tests check last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "command/interpreter.h"
#include "screen/screen.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "ui/setup_windows.h"
#include "setup_fixture.h"
#include "state/station.h"

namespace {

using namespace setup_testing;

class SetupWindowsTest : public SetupFixture {
 protected:
  // run_setup_menu normally raises this flag; as the windows are called without it here, the
  // fixture does so itself.
  SetupWindowsTest() { setup_active(station()) = 1; }
  // The name shown on list row `row` (4 to 22) of the radio model window.
  std::string list_name(int row) { return text_at(row, 12, 8); }
  std::string model(int index) {
    std::string name = radio_models[index].name;
    // Pads to the 8 columns that list_name reads. A name longer than 8 would make the unsigned
    // subtraction wrap, so catalogue names must fit the column.
    return name + std::string(8 - name.size(), ' ');
  }
  // Columns 11 and 20 are the first and last inside the frame, so both being lit shows the bar at
  // its full width.
  bool highlighted(int row) { return attr(row, 11) == kHilite && attr(row, 20) == kHilite; }
};

// ---- radio model window

TEST_F(SetupWindowsTest, RadioListScrollsTheModelInUseIntoViewAndKeepsItsPlace) {
  // Rows 4 to 22 show 19 entries, so a list starting at entry 0 ends at 18; entry 19 forces a
  // scroll by one, and entry 1 comes to the top.
  std::strcpy(station().settings.radio_name, "IC-R7100");  // entry 19
  steps({[&] {
    EXPECT_EQ(cell(3, 10), (kBorder << 8) | 0xC9);
    EXPECT_EQ(cell(23, 21), (kBorder << 8) | 0xBC);
    EXPECT_EQ(list_name(4), model(1));  // entries 1 to 19
    EXPECT_EQ(list_name(22), model(19));
    EXPECT_TRUE(highlighted(22));
    EXPECT_EQ(attr(21, 11), kText);
    type("\x1b");
  }});
  radio_model_window(station());
  EXPECT_EQ(station().settings_changed, 0);
  expect_blank(3, 10, 23, 21);

  // The list reopens where it was left, with the model in use selected.
  std::strcpy(station().settings.radio_name, "ic-751");  // any letter case: entry 9
  steps({[&] {
    EXPECT_EQ(list_name(4), model(1));
    // The list still starts at entry 1, so entry 9 sits at row 4 + 9 - 1 = 12, in view without
    // scrolling.
    EXPECT_TRUE(highlighted(4 + 9 - 1));
    type("\x1b");
  }});
  radio_model_window(station());
}

TEST_F(SetupWindowsTest, RadioListKeysMoveTheSelectionAndScrollOnlyAsFarAsNeeded) {
  // The row of the bar follows from the two numbers: selected 36 with first_shown 18 is row 4 + 36
  // - 18 = 22, the last one.
  struct Step {
    uint8_t scan;
    int selected, first_shown;
  };
  // clang-format off
  const Step table[] = {
      {scan::kPgDn, 18, 0},  // IC-R7000, still on the last row
      {scan::kPgDn, 36, 18},
      {scan::kEnd, 39, 21},  // Paragon
      {scan::kDown, 39, 21}, {scan::kHome, 0, 0}, {scan::kUp, 0, 0}, {scan::kDown, 1, 0},
  };
  // clang-format on
  std::vector<std::function<void()>> script;
  // Press and check are separate steps because the window handles the key only after the step
  // returns. The entry is captured by value, as the loop variable is gone when the script runs.
  for (const Step& s : table) {
    script.push_back([&, s] { press(s.scan); });
    script.push_back([&, s] {
      EXPECT_EQ(list_name(4), model(s.first_shown)) << int(s.scan);
      EXPECT_TRUE(highlighted(4 + s.selected - s.first_shown)) << int(s.scan);
    });
  }
  script.push_back([&] { type("\x1b"); });
  steps(script);
  radio_model_window(station());
  EXPECT_EQ(display_.bells, 0);
  // Moving the bar applies nothing: the radio code is still the built-in one after the list is
  // left with ESC.
  EXPECT_EQ(station().settings.radio_code, 0x0020);
}

TEST_F(SetupWindowsTest, EnterSelectsTheModelThroughTheRadioCommand) {
  // Something to clear: choosing a model must blank the channel text, which an already blank text
  // couldn't show.
  set_text(station().radio.channel_text, " VFO-A  ");
  press(scan::kEnd);                               // Paragon, entry 39
  // Five steps up, from 39 to 34. These keys wait in the queue until the window opens.
  for (int i = 39; i > 34; --i) press(scan::kUp);  // FT-990
  type("\r");
  radio_model_window(station());
  EXPECT_STREQ(station().settings.radio_name, "FT-990");
  EXPECT_EQ(station().settings.radio_code, 0x0205);
  EXPECT_EQ(station().settings.baud_divisor, 24);  // the command set the line up for a Yaesu
  EXPECT_EQ(station().radio.radio_changed, 1);
  EXPECT_STREQ(station().radio.channel_text, "        ");
  EXPECT_EQ(station().settings_changed, 1);
  expect_blank(3, 10, 23, 21);
}

TEST_F(SetupWindowsTest, ModelOfNoCatalogueEntryOpensOnTheFirstAndAppliesNothing) {
  std::strcpy(station().settings.radio_name, "XR-9");
  // A code that doesn't come from the catalogue, so it would be lost if opening the window or
  // leaving it applied the highlighted first entry.
  station().settings.radio_code = 0x0077;
  steps({[&] {
    EXPECT_TRUE(highlighted(4));
    EXPECT_EQ(list_name(4), model(0));
    type("x\x1b");
  }});
  radio_model_window(station());
  EXPECT_EQ(display_.bells, 1);  // x
  EXPECT_EQ(station().settings.radio_code, 0x0077);
  EXPECT_STREQ(station().settings.radio_name, "XR-9");
  EXPECT_EQ(station().settings_changed, 0);
}

// ---- serial port window

TEST_F(SetupWindowsTest, PortWindowAppliesTheHighlightedPortOnEsc) {
  // COM1 to COM4 take rows 18 to 21. The bar covers the 15 columns from 33 to 47, between the
  // frame sides at 32 and 48.
  steps({[&] {
    EXPECT_EQ(cell(17, 32), (kBorder << 8) | 0xC9);
    EXPECT_EQ(cell(22, 48), (kBorder << 8) | 0xBC);
    EXPECT_EQ(text_at(18, 34, 14), "COM1 3F8 IRQ4 ");
    EXPECT_EQ(text_at(21, 34, 14), "COM4 2E8 IRQ5 ");
    expect_attributes(18, 33, 15, kHilite);
    expect_attributes(19, 33, 15, kText);
    press(scan::kDown);
    // No Enter is needed: closing the window takes whichever port the bar is on.
    type("\x1b");
  }});
  serial_port_window(station());
  // PORT=COM2 took the table's entry, then RADIO=IC-271 opened it again.
  EXPECT_STREQ(station().settings.port_name, "COM2");
  EXPECT_EQ(station().settings.port_address, 0x2F8);
  EXPECT_EQ(station().settings.port_irq, 3);
  EXPECT_EQ(station().radio.radio_changed, 1);
  EXPECT_NE(station().radio.port, nullptr);
  EXPECT_EQ(station().settings_changed, 1);  // another port chosen: saved on leaving setup
  expect_blank(17, 32, 22, 48);
}

TEST_F(SetupWindowsTest, PortEditsTakeEffectWhenTheWindowCloses) {
  // The first Enter opens the address field and the second one stores 2F8 and moves on to the
  // interrupt field, which the next step fills.
  steps({[&] { type("\r2F8\r"); },
         [&] {
           EXPECT_EQ(text_at(18, 39, 3), "2F8");
           EXPECT_EQ(attr(18, 39), kText);
           type("3\r");
         },
         [&] {
           EXPECT_EQ(text_at(18, 34, 14), "COM1 2F8 IRQ3 ");
           // Edits go to the port's table entry, com_address and com_irq. The port_address and
           // port_irq in use follow only when ESC applies the highlighted port.
           EXPECT_EQ(station().settings.port_address, 0x3F8);  // the port in use is still the old one
           expect_attributes(18, 33, 15, kHilite);
           type("\x1b");
         }});
  serial_port_window(station());
  EXPECT_EQ(station().settings.com_address[0], 0x2F8);
  EXPECT_EQ(station().settings.com_irq[0], 3);
  EXPECT_EQ(station().settings.port_address, 0x2F8);
  EXPECT_EQ(station().settings.port_irq, 3);
  EXPECT_EQ(station().settings_changed, 1);
}

// The driver serves the master 8259's lines: an interrupt line it cannot
// take is not kept, and the row below the window says why until the next
// key.
struct IrqCase {
  const char* typed;
  uint16_t kept;
  // An empty text means that no refusal is expected, and the test then looks for the absence of
  // "not kept".
  const char* said;  // the start of the device row
};
// Lets the test framework name a failing case by its line, such as IRQ9, instead of dumping the
// struct's bytes.
std::ostream& operator<<(std::ostream& os, const IrqCase& c) { return os << "IRQ" << c.typed; }

class PortIrqTest : public SetupWindowsTest, public ::testing::WithParamInterface<IrqCase> {};

TEST_P(PortIrqTest, KeptOnlyWhereTheDriverCanTakeIt) {
  const IrqCase& c = GetParam();
  const std::string said = c.said;
  // Two Enters pass the address field unchanged and leave the cursor in the interrupt field for
  // the next step.
  steps({[&] { type("\r\r"); },
         [&] { type(std::string(c.typed) + "\r"); },
         [&] {
           if (said.empty()) {
             EXPECT_EQ(text_at(23, 2, 78).find("not kept"), std::string::npos);
           } else {
             EXPECT_EQ(text_at(23, 2, static_cast<int>(said.size())), said);
           }
           EXPECT_EQ(station().settings.com_irq[0], c.kept);
           // Down is the key that clears the message. It also moves the bar to COM2, so ESC then
           // applies that port; the check on COM1's entry is not affected.
           press(scan::kDown);
         },
         [&] {
           EXPECT_EQ(text_at(23, 2, 78).find("not kept"), std::string::npos) << "gone at the next key";
           type("\x1b");
         }});
  serial_port_window(station());
  EXPECT_EQ(station().settings.com_irq[0], c.kept);
}

INSTANTIATE_TEST_SUITE_P(Lines, PortIrqTest,
                         ::testing::Values(IrqCase{"9", 4, "IRQ9 not kept: the serial driver takes IRQ1 to IRQ7 only"},
                                           IrqCase{"8", 4, "IRQ8 not kept: the serial driver takes IRQ1 to IRQ7 only"},
                                           IrqCase{"3", 3, ""}, IrqCase{"7", 7, ""}),
                         [](const ::testing::TestParamInfo<IrqCase>& info) {
                           // Test names may hold letters and digits only; the typed digit makes
                           // each one unique, as in Irq9.
                           return std::string("Irq") + info.param.typed;
                         });

TEST_F(SetupWindowsTest, EscInTheFieldsKeepsTheWindowOpenAndTheValues) {
  // ESC in the address field drops the 5 but still moves on to the interrupt field; a second ESC
  // drops the 9 and returns to the list. Closing the window takes a third.
  steps({[&] { type("\r5\x1b"); },  // address abandoned
         [&] { type("9\x1b"); },    // interrupt line abandoned
         [&] {
           EXPECT_EQ(cell(17, 32), (kBorder << 8) | 0xC9);  // still open
           EXPECT_EQ(text_at(18, 34, 14), "COM1 3F8 IRQ4 ");
           type("\x1b");
         }});
  serial_port_window(station());
  EXPECT_EQ(station().settings.com_address[0], 0x3F8);
  EXPECT_EQ(station().settings.com_irq[0], 4);
  EXPECT_EQ(station().settings_changed, 0);  // the same port, nothing edited

  type("\r\r0\r\x1b");  // the address kept, interrupt line 0 taken as typed
  serial_port_window(station());
  // 0 is stored without a refusal, unlike the 8 and 9 of the cases above.
  EXPECT_EQ(station().settings.com_irq[0], 0);
  EXPECT_EQ(station().settings.com_address[0], 0x3F8);
}

TEST_F(SetupWindowsTest, PortNameOfNoPortOpensOnCom1) {
  std::strcpy(station().settings.port_name, "LPT1");
  steps({[&] {
    expect_attributes(18, 33, 15, kHilite);
    type("\x1b");
  }});
  serial_port_window(station());
  EXPECT_STREQ(station().settings.port_name, "COM1");
  // Merely closing the window applies the fallback COM1 in place of LPT1, and that counts as a
  // change to save.
  EXPECT_EQ(station().settings_changed, 1);
}

// ---- values too wide for their fields

// A value written into tovril.cfg by hand that its field cannot hold shows
// as asterisks, in the window and in its edit field, never cut down to
// another value; Enter on the field left as it was keeps the value.
TEST_F(SetupWindowsTest, ATooWideValueShowsAsStarsAndIsKept) {
  struct Case {
    const char* what;
    std::function<void()> write;  // as read from the file
    // The windows share one signature, so a single loop can open whichever one the case names.
    void (*window)(Station& station);
    int downs;  // to the value's row
    int row, column;
    const char* shown;
    // Numbers come back as they are; text comes back as a strcmp result, so a kept value of 0
    // means the text is unchanged.
    std::function<int()> value;
    int kept;
  };
  const Case cases[] = {
      {"interrupt line 12",
       [this] {
         // The interrupt column is one digit wide, so 12 shows as a single star. The port name is
         // set as well, to open the window on the second row.
         station().settings.com_irq[1] = 12;
         std::strcpy(station().settings.port_name, "COM2");
       },
       serial_port_window, 0, 19, 34, "COM2 2F8 IRQ* ", [this] { return int{station().settings.com_irq[1]}; }, 12},
      {"port address 1000h", [this] { station().settings.com_address[0] = 0x1000; }, serial_port_window, 0, 18, 34, "COM1 *** IRQ4 ",
       [this] { return int{station().settings.com_address[0]}; }, 0x1000},
      {"hour offset 1000", [this] { station().settings.hour_offset = 1000; }, time_alarms_window, 1, 11, 57, " Time Offset *** ",
       [this] { return int{station().settings.hour_offset}; }, 1000},
      {"hour offset -100", [this] { station().settings.hour_offset = -100; }, time_alarms_window, 1, 11, 57, " Time Offset *** ",
       [this] { return int{station().settings.hour_offset}; }, -100},
      {"four-letter zone", [this] { std::memcpy(station().settings.zone_name, "EEST", 4); }, time_alarms_window, 0, 10, 57,
       " Time Zone   *** ", [this] { return std::strcmp(station().settings.zone_name, "EEST"); }, 0},
      {"seven-letter callsign", [this] { std::strcpy(station().settings.callsign, "AB1CDEF"); }, callsign_window, 0, 5, 44, "****** ",
       [this] { return std::strcmp(station().settings.callsign, "AB1CDEF"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the built-in record so the odd value before it is gone. That also
    // resets the colours, which are then set again, and the flag is cleared to show whether this
    // case raises it.
    station().settings = builtin_settings();
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    station().settings_changed = 0;
    c.write();
    // Declared outside the script because the second step fills it through a reference and it is
    // read after the window has closed.
    std::string field;
    steps({[&] {
             EXPECT_EQ(text_at(c.row, c.column, static_cast<int>(std::strlen(c.shown))), c.shown);
             for (int i = 0; i < c.downs; ++i) press(scan::kDown);
             type("\r");
           },
           [&] {
             // The edit field opens on the asterisks; Enter keeps the value.
             field = row_text(c.row);
             // The port window has two fields, so a second Enter is needed to pass the interrupt
             // field before ESC closes the window; the others have one.
             type(c.window == serial_port_window ? "\r\r\x1b" : "\r\x1b");
           }});
    c.window(station());
    // Taken while the field was open, so this looks at the edit field's own text and not just the
    // window's row.
    EXPECT_NE(field.find('*'), std::string::npos) << field;
    EXPECT_EQ(c.value(), c.kept);
    EXPECT_EQ(station().settings_changed, 0);
  }
}

// ---- time and alarms window

TEST_F(SetupWindowsTest, TimeWindowShowsItsRowsAndTheBarOverTheSelectedOne) {
  station().settings.hour_offset = -5;
  station().settings.wwv_report = 7;  // any value but 0 is on
  steps({[&] {
           EXPECT_EQ(cell(9, 56), (kBorder << 8) | 0xC9);
           EXPECT_EQ(cell(15, 74), (kBorder << 8) | 0xBC);
           EXPECT_EQ(text_at(10, 57, 17), " Time Zone   PST ");
           EXPECT_EQ(text_at(11, 57, 17), " Time Offset -5  ");
           EXPECT_EQ(text_at(12, 57, 17), " I.D. Timer  OFF ");
           EXPECT_EQ(text_at(13, 57, 17), " WWV Report  ON  ");
           EXPECT_EQ(text_at(14, 57, 17), " Morse Code  OFF ");
           expect_attributes(10, 57, 17, kHilite);
           expect_attributes(11, 57, 17, kText);
           press(scan::kUp);  // stays on the first row, no bell
           // Four steps reach the last row, 14, from row 10; the fifth has nowhere to go, stays
           // there and rings no bell.
           for (int i = 0; i < 5; ++i) press(scan::kDown);
         },
         [&] {
           expect_attributes(14, 57, 17, kHilite);
           expect_attributes(10, 57, 17, kText);
           type("\x1b");
         }});
  time_alarms_window(station());
  EXPECT_EQ(display_.bells, 0);
  expect_blank(9, 56, 15, 74);
}

TEST_F(SetupWindowsTest, TimeZoneIsStoredInUpperCase) {
  // Enter opens the zone field, the small z is typed, and the second Enter stores it as Z; the
  // shorter name also clears the rest of the old PST.
  steps({[&] { type("\rz\r"); },
         [&] {
           EXPECT_STREQ(station().settings.zone_name, "Z");
           EXPECT_EQ(text_at(10, 57, 17), " Time Zone   Z   ");
           press(scan::kDown);
         },
         [&] {
           expect_attributes(10, 57, 17, kText);
           type("\x1b");
         }});
  time_alarms_window(station());
  EXPECT_EQ(station().settings_changed, 1);
}

TEST_F(SetupWindowsTest, TimeOffsetTakesWholeHoursFromMinus12To11) {
  struct Case {
    const char* typed;
    int16_t stored;
    int bells;
  };
  // 12 lies above the limit of 11, so it rings once, the 3 stays and the changed flag stays down.
  // A sign alone is taken as 0, and the trailing minus of 5- does not make the value negative.
  const Case cases[] = {
      {"-12", -12, 0}, {"11", 11, 0}, {"12", 3, 1}, {"+5", 5, 0}, {"5-", 5, 0}, {"+", 0, 0}, {"-", 0, 0},
  };
  for (const Case& c : cases) {
    // 3 is no accepted result in the table, so finding it afterwards means that the entry was
    // refused.
    station().settings.hour_offset = 3;
    station().settings_changed = 0;
    display_.bells = 0;
    // The window opens on its first row each time, so one step down reaches Time Offset for every
    // case.
    press(scan::kDown);
    type(std::string("\r") + c.typed + "\r\x1b");
    time_alarms_window(station());
    EXPECT_EQ(station().settings.hour_offset, c.stored) << c.typed;
    EXPECT_EQ(display_.bells, c.bells) << c.typed;
    EXPECT_EQ(station().settings_changed, c.bells == 0 ? 1 : 0) << c.typed;
  }
  // The last case stored 0, which is shown with a plus sign.
  steps({[&] {
    EXPECT_EQ(text_at(11, 57, 17), " Time Offset +0  ");
    type("\x1b");
  }});
  time_alarms_window(station());
}

TEST_F(SetupWindowsTest, EnterTogglesTheOptions) {
  // Queued before the script begins, so the bar is already on row 13 when the first step types
  // Enter.
  for (int i = 0; i < 3; ++i) press(scan::kDown);  // WWV Report
  steps({[&] { type("\r"); },
         [&] {
           EXPECT_EQ(text_at(13, 57, 17), " WWV Report  ON  ");
           EXPECT_EQ(station().settings.wwv_report, 1);
           EXPECT_EQ(station().settings_changed, 1);
           // Cleared in the middle so that switching the option off has to raise the flag by
           // itself.
           station().settings_changed = 0;
           type("\r");
         },
         [&] {
           EXPECT_EQ(text_at(13, 57, 17), " WWV Report  OFF ");
           EXPECT_EQ(station().settings_changed, 1);
           press(scan::kDown);
           // One row further down is Morse Code, switched once and left on. WWV Report was
           // switched twice and is back at 0, and the I.D. timer was passed over untouched.
           type("\r\x1b");
         }});
  time_alarms_window(station());
  EXPECT_EQ(station().settings.wwv_report, 0);
  EXPECT_EQ(station().settings.morse_feedback, 1);
  EXPECT_EQ(station().settings.id_timer, 0);
}

// ---- callsign window

TEST_F(SetupWindowsTest, CallsignIsStoredInUpperCaseAndRefusesWhatIsNoCallsign) {
  steps({[&] {
           EXPECT_EQ(cell(4, 29), (kBorder << 8) | 0xC9);
           EXPECT_EQ(cell(7, 51), (kBorder << 8) | 0xBC);
           EXPECT_EQ(text_at(5, 30, 21), " ARS Callsign        ");
           expect_attributes(5, 30, 21, kHilite);
           // The window has a single row, so Up and Down have nowhere to move; they are ignored
           // without a bell.
           press(scan::kUp);
           press(scan::kDown);
           type("\rn0call");
         },
         [&] {
           EXPECT_EQ(display_.bells, 0);
           // Six letters already fill the field. Each of these three keys is refused with its own
           // bell, and Enter then stores what was there before them.
           type("x/ \r");  // a 7th character, a slash, a blank
         },
         [&] {
           EXPECT_EQ(display_.bells, 3);
           EXPECT_STREQ(station().settings.callsign, "N0CALL");
           EXPECT_EQ(text_at(5, 30, 21), " ARS Callsign N0CALL ");
           expect_attributes(5, 30, 21, kHilite);
           type("\x1b");
         }});
  callsign_window(station());
  EXPECT_EQ(station().settings_changed, 1);
  expect_blank(4, 29, 7, 51);
}

TEST_F(SetupWindowsTest, CallsignKeptWhenNothingIsTyped) {
  std::strcpy(station().settings.callsign, "W1AW");
  // The first Enter opens the field and the second leaves it with the old callsign. The third
  // opens it again, where ab is dropped by ESC; the last ESC closes the window.
  type("\r\r\rab\x1b\x1b");  // Enter with nothing typed; then ESC in the field
  callsign_window(station());
  EXPECT_STREQ(station().settings.callsign, "W1AW");
  EXPECT_EQ(station().settings_changed, 0);
}

// ---- colours window

TEST_F(SetupWindowsTest, ColourStepsWrapForegroundAt16AndBackgroundAt8) {
  struct Case {
    uint16_t before;
    bool background;
    uint16_t after;
  };
  // The halves step apart: 0x0F goes to 0x00 without carrying into the background, and 0x77 with
  // its background stepped goes to 0x07. With 0x8F the foreground wraps and the top bit is dropped
  // as well, giving 0x00.
  const Case cases[] = {
      {0x07, false, 0x08}, {0x0F, false, 0x00}, {0x07, true, 0x17}, {0x77, true, 0x07}, {0x8F, false, 0x00},
  };
  for (const Case& c : cases) {
    station().settings.text_color = c.before;
    // The window opens on item 0, the text foreground; one step right is its background.
    if (c.background) press(scan::kRight);
    type("\r\x1b");
    colours_window(station());
    EXPECT_EQ(station().settings.text_color, c.after) << std::hex << c.before << (c.background ? " bg" : " fg");
  }
  // The flag is never cleared in the loop, so this shows that a change raised it, not that each
  // case did.
  EXPECT_EQ(station().settings_changed, 1);
}

TEST_F(SetupWindowsTest, ColourWindowShowsNamesAndWalksItsItems) {
  station().settings.text_color = 0x07;
  station().settings.freq_color = 0x1E;
  // The bar in this window is 0x70 whatever the highlight colour is set to. It spans at least nine
  // columns, and checking both the first and the ninth tells it from a single lit cell.
  auto selected_at = [&](int row, int column) { return attr(row, column) == 0x70 && attr(row, column + 8) == 0x70; };
  steps({[&] {
           EXPECT_EQ(cell(17, 25), (kBorder << 8) | 0xC9);
           EXPECT_EQ(cell(22, 55), (kBorder << 8) | 0xBC);
           EXPECT_EQ(text_at(18, 26, 8), " Text   ");
           EXPECT_EQ(attr(18, 26), 0x07);  // each label in the colour it names
           EXPECT_EQ(text_at(20, 26, 8), " Freq   ");
           EXPECT_EQ(attr(20, 26), 0x1E);
           EXPECT_EQ(text_at(20, 35, 20), "YELLOW    BLUE      ");
           EXPECT_EQ(text_at(21, 35, 20), "LT.BLUE   BLACK     ");
           EXPECT_EQ(attr(21, 35 + 10), 0x07);
           EXPECT_TRUE(selected_at(18, 35));
           press(scan::kLeft);   // item 0 stays
           press(scan::kRight);  // 1
           press(scan::kRight);  // 2: highlight foreground
         },
         [&] {
           // Two items to a row: item 2 is the foreground on row 18 + 2 / 2 = 19, and item 6 the
           // one on row 21.
           EXPECT_TRUE(selected_at(19, 35));
           EXPECT_EQ(attr(18, 45), 0x07);
           for (int i = 0; i < 4; ++i) press(scan::kRight);  // 6
           press(scan::kDown);                               // stays
         },
         [&] {
           EXPECT_TRUE(selected_at(21, 35));
           // Up moves by a whole row, two items, so 6 becomes 4 and the bar stays in the
           // foreground column.
           press(scan::kUp);
         },
         [&] {
           EXPECT_TRUE(selected_at(20, 35));
           type("\r");  // the frequency foreground steps
         },
         [&] {
           // 0x1E steps to 0x1F: the low half moves from yellow to light white while the blue
           // background stays. The label and the name are redrawn at once.
           EXPECT_EQ(station().settings.freq_color, 0x1F);
           EXPECT_EQ(attr(20, 26), 0x1F);
           EXPECT_EQ(text_at(20, 35, 9), "LT.WHITE ");
           type("\x1b");
         }});
  colours_window(station());
  EXPECT_EQ(display_.bells, 0);
  expect_blank(17, 25, 22, 55);
}

TEST_F(SetupWindowsTest, ColourFrameKeepsTheBorderColourItOpenedWith) {
  // Six steps reach the border's foreground before the first script step types Enter.
  for (int i = 0; i < 6; ++i) press(scan::kRight);  // border foreground
  steps({[&] { type("\r"); },
         [&] {
           EXPECT_EQ(station().settings.border_color, kBorder + 1);
           EXPECT_EQ(attr(18, 26 + 0), kText);
           EXPECT_EQ(attr(21, 26), kBorder + 1);            // its label in the new colour
           // The frame is drawn on opening and not again after a colour step, so the old border
           // colour stays around a label that already has the new one.
           EXPECT_EQ(cell(17, 25), (kBorder << 8) | 0xC9);  // the frame as it was
           type("\x1b");
         }});
  colours_window(station());
}

}  // namespace
