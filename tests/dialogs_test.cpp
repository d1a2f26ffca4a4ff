/*
 * Drives the frequency, mode and memory windows through the simulated keyboard and checks the
 * screen, the radio state, the bell count and the number of radio sends. Each window call returns
 * only once a key closes it, so a test first schedules its keys and mid-window checks with
 * later(), then opens the window. What must hold after closing is checked once the call returns.
 * The fixture's colours differ from one another, so a cell drawn with the wrong one fails its
 * check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "radio/family.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/keyboard.h"
#include "screen/screen.h"
#include "ui/dialogs.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

constexpr uint8_t kText = 0x1F, kHilite = 0x4E, kBorder = 0x09;
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50;
// Lies outside the picker's indexes 0 to 4, so it survives in mode_index only if no mode command
// ran.
constexpr uint16_t kNoMode = 0xFFFF;

class DialogsTest : public ProgramTest {
 protected:
  DialogsTest() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    station().settings.border_color = kBorder;
  }
  // `action` runs while the window waits for a key, `ms` from now.
  void later(uint64_t ms, std::function<void()> action) { machine().schedule_in(ms * 1000, std::move(action)); }
  bool num_lock() { return machine().keyboard().num_lock(); }
  // Bounds are inclusive. A blank cell holds the text colour in its high byte and a space in its
  // low byte, 0x1F20 here, so a leftover border colour fails as well as a leftover character.
  void expect_blank(int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        EXPECT_EQ(cell(row, column), (kText << 8) | ' ') << row << "," << column;
      }
    }
  }
};

TEST_F(DialogsTest, FrequencyWindowExecutesTheTypedFrequency) {
  set_text(station().radio.freq_text, " 7.050.00");
  later(1, [&] {
    EXPECT_EQ(cell(20, 29), (kBorder << 8) | 0xC9);
    EXPECT_EQ(cell(22, 51), (kBorder << 8) | 0xBC);
    EXPECT_EQ(text_at(21, 31, 9), "Frequency");
    EXPECT_EQ(attr(21, 31), kText);
    EXPECT_EQ(text_at(21, 41, 9), " 7.050.00");  // the field starts with the radio's frequency
    EXPECT_TRUE(num_lock());
    type("14.250.00\r");
  });
  enter_frequency(station());
  // The frequency parts are stored as BCD: 14.250.00 becomes 0x14, 0x250 and 0x00, not the binary
  // values 14 and 250.
  EXPECT_EQ(station().radio.freq_mhz, 0x14);
  EXPECT_EQ(station().radio.freq_khz, 0x250);
  EXPECT_EQ(station().radio.freq_hz, 0x00);
  EXPECT_EQ(radio_sends(station()), 1u);  // FREQ ran
  EXPECT_EQ(display_.bells, 0);
  EXPECT_FALSE(num_lock());
  expect_blank(20, 29, 22, 51);
}

TEST_F(DialogsTest, FrequencyWindowRefusesShortAndZeroEntries) {
  struct Case {
    const char* keys;
    int bells;
  };
  const Case cases[] = {
      {"7.050.0\r", 1},   // 7 characters
      {"0.000.00\r", 1},  // no frequency
      {"\r", 0},          // nothing typed: the frequency stays
      {"14.25\x1b", 0},   // abandoned
  };
  // The display's bell counter runs on across the cases, so the expected total does too: 1 after
  // the first case, 2 after the second and still 2 at the end.
  int bells = 0;
  for (const Case& c : cases) {
    machine().keyboard().set_status(pc::Keyboard::kNumLock);  // whatever it was before
    // The action captures c by reference, which holds because enter_frequency() waits for these
    // keys and so runs the action within the same pass.
    later(1, [&] { type(c.keys); });
    enter_frequency(station());
    bells += c.bells;
    EXPECT_EQ(display_.bells, bells) << c.keys;
    EXPECT_EQ(radio_sends(station()), 0u) << c.keys;  // no command ran
    EXPECT_FALSE(num_lock()) << c.keys;
  }
}

struct ModePick {
  const char* name;
  const char* mode_text;
  const char* keys;  // Up and Down as 'u' and 'd'
  // Position in the list AM, FM, CW, LSB, USB, counted from 0, or kNoMode when no command may run.
  uint16_t mode_index;
  int bells;
};

std::ostream& operator<<(std::ostream& os, const ModePick& p) { return os << p.name; }

class ModePickerTest : public DialogsTest, public ::testing::WithParamInterface<ModePick> {};

TEST_P(ModePickerTest, ExecutesTheSelectedMode) {
  const ModePick& p = GetParam();
  set_text(station().radio.mode_text, p.mode_text);
  station().radio.mode_index = kNoMode;
  later(1, [&] {
    // The arrows have no character to type, so they go in as scan codes; the other keys, Enter and
    // Esc included, are typed as they are.
    for (const char* k = p.keys; *k != '\0'; ++k) {
      if (*k == 'u') {
        press(kScanUp);
      } else if (*k == 'd') {
        press(kScanDown);
      } else {
        type(std::string(1, *k));
      }
    }
  });
  pick_mode(station());
  EXPECT_EQ(station().radio.mode_index, p.mode_index);
  EXPECT_EQ(radio_sends(station()) != 0, p.mode_index != kNoMode);
  EXPECT_EQ(display_.bells, p.bells);
  expect_blank(10, 7, 16, 13);
}

// CW is entry 2, so one Up and Enter give 1, FM. At either end the selection stays put without a
// bell. FSK is not in the list, so nothing starts selected: either arrow then lands on USB, and
// Enter alone sends nothing.
INSTANTIATE_TEST_SUITE_P(Picks, ModePickerTest,
                         ::testing::Values(ModePick{"NarrowLsbPreselectsLsb", "LSBN", "\r", 3, 0},
                                           ModePick{"UsbPreselectsUsb", "USB ", "\r", 4, 0},
                                           ModePick{"UpMovesUp", "CW  ", "u\r", 1, 0},
                                           ModePick{"DownTwice", "AM  ", "dd\r", 2, 0},
                                           ModePick{"UpStopsAtAm", "AM  ", "u\r", 0, 0},
                                           ModePick{"DownStopsAtUsb", "USB ", "d\r", 4, 0},
                                           ModePick{"UnknownModeDownSelectsUsb", "FSK ", "d\r", 4, 0},
                                           ModePick{"UnknownModeUpSelectsUsb", "FSK ", "u\r", 4, 0},
                                           ModePick{"UnknownModeEnterSendsNothing", "FSK ", "\r", kNoMode, 0},
                                           ModePick{"OtherKeysBeep", "CW  ", "x5\x1b", kNoMode, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, ModePickerHighlightsThePreselectedEntry) {
  set_text(station().radio.mode_text, "LSBN");
  later(1, [&] {
    EXPECT_EQ(cell(10, 7), (kBorder << 8) | 0xC9);
    EXPECT_EQ(cell(16, 13), (kBorder << 8) | 0xBC);
    const char* names[] = {"AM", "FM", "CW", "LSB", "USB"};
    for (int i = 0; i < 5; ++i) {
      // Three cells are read but only the name's own length is compared, since AM, FM and CW are
      // shorter than LSB and USB.
      EXPECT_EQ(text_at(11 + i, 9, 3).substr(0, std::strlen(names[i])), names[i]);
      for (int column = 8; column <= 12; ++column) {
        EXPECT_EQ(attr(11 + i, column), i == 3 ? kHilite : kText) << names[i] << " " << column;
      }
    }
    press(kScanUp);
  });
  // Runs 1 ms after the Up key, by which time the highlight must have moved from row 14 to row 13.
  later(2, [&] {
    EXPECT_EQ(attr(13, 8), kHilite);  // CW
    EXPECT_EQ(attr(14, 8), kText);
    type("\x1b");
  });
  pick_mode(station());
  EXPECT_EQ(radio_sends(station()), 0u);
}

TEST_F(DialogsTest, MemoryWindowExecutesTheChannelAndHoldsTheChannelText) {
  set_text(station().radio.channel_text, "MEMO 12");
  later(1, [&] {
    EXPECT_EQ(cell(20, 35), (kBorder << 8) | 0xC9);
    EXPECT_EQ(cell(22, 45), (kBorder << 8) | 0xBC);
    EXPECT_EQ(text_at(21, 37, 4), "MEMO");
    EXPECT_EQ(text_at(21, 42, 2), "12");
    EXPECT_TRUE(num_lock());
    type("7\r");
  });
  enter_memory(station());
  // The typed 7 replaces the 12 the field started with; appending it would not give channel 7.
  EXPECT_EQ(station().radio.memory_channel, 0x7);
  EXPECT_EQ(station().radio.channel_hold, 1);
  EXPECT_GT(radio_sends(station()), 0u);
  EXPECT_FALSE(num_lock());
  expect_blank(20, 35, 22, 45);
}

TEST_F(DialogsTest, MemoryWindowStartsEmptyOnAVfoAndSendsNothingUntyped) {
  const char* channel_texts[] = {" VFO-A  ", "MEMO 12"};
  for (const char* text : channel_texts) {
    set_text(station().radio.channel_text, text);
    later(1, [&] {
      if (text[0] == ' ') {
        // Only the VFO text starts with a space; with MEMO 12 the field may show a number, yet
        // Enter alone must still send nothing.
        EXPECT_EQ(text_at(21, 42, 2), "  ");
      }
      type("\r");
    });
    enter_memory(station());
    EXPECT_EQ(radio_sends(station()), 0u) << text;
    EXPECT_EQ(station().radio.channel_hold, 0) << text;
  }
  // A digit that does not fit, and a letter, are refused in the field.
  later(1, [&] { type("123a\x1b"); });
  enter_memory(station());
  // The field takes 1 and 2, then 3 and a ring one bell each. The total of 2 also shows that the
  // bare Enters above were silent.
  EXPECT_EQ(display_.bells, 2);
  EXPECT_EQ(radio_sends(station()), 0u);
}

}  // namespace
