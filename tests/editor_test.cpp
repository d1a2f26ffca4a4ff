/*
 * Drives the field editor with keys placed in the simulated keyboard buffer, then checks the count
 * it returns, the text buffer, the bells and the screen cells. The table cases queue the whole key
 * sequence before the editor starts, so the edit runs straight through to its ending key. The idle
 * tests instead schedule the ending key for later on the machine's clock, which leaves the editor
 * waiting and lets the cursor and the status row be observed. The key decoding and the character
 * filters underneath are also tested on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/radio_state.h"
#include "state/settings.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

constexpr int kText = 0x0F, kHilite = 0x4E;
constexpr int kRow = 21, kColumn = 41;

// A key as the BIOS buffer holds it: extended keys (KeyCode 128 + scan)
// come with ASCII 0; `alt_pad` makes a character of 128 or more, typed with
// Alt and the numeric pad, which comes with a non-zero ASCII byte.
struct Key {
  uint8_t ascii, scan;
};
Key ch(char c) { return {static_cast<uint8_t>(c), 0}; }
// Undoes the 128 offset: code 187 becomes scan 0x3B (59) with ASCII 0.
Key ext(KeyCode k) { return {0, static_cast<uint8_t>(k - 128)}; }
Key alt_pad(uint8_t code) { return {code, 0}; }

struct EditCase {
  const char* name;
  const char* initial;
  int length;
  CharFilter filter;
  std::vector<Key> keys;
  // Number of characters typed into the field. It is 0 after Enter alone and after Esc, even
  // though the buffer still holds text.
  int result;
  const char* buffer;
  int bells;
  // Always `length` cells, so short text is padded: "7" in a field of 9 is followed by eight
  // blanks.
  const char* shown;  // the field's cells afterwards
  // Compared with the attribute of the field's first cell only.
  int shown_attribute;
};

std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

class EditFieldTest : public ProgramTest, public ::testing::WithParamInterface<EditCase> {
 protected:
  EditFieldTest() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    // Dots over the whole screen let the blanks the editor writes be told from cells it never
    // touched.
    fill_cells(station(), 1, 1, kText, '.', 2000);
  }
  void push(Key k) { machine().keyboard().push({k.ascii, k.scan}); }
};

TEST_P(EditFieldTest, Keys) {
  const EditCase& c = GetParam();
  char buffer[16];
  std::strcpy(buffer, c.initial);
  // The list must contain a key that ends the edit, since nothing more is pushed once edit_field
  // runs.
  for (Key k : c.keys) push(k);
  EXPECT_EQ(edit_field(station(), buffer, c.length, c.filter, kRow, kColumn), c.result);
  EXPECT_STREQ(buffer, c.buffer);
  EXPECT_EQ(display_.bells, c.bells);
  EXPECT_EQ(text_at(kRow, kColumn, c.length), c.shown);
  EXPECT_EQ(attr(kRow, kColumn), c.shown_attribute);
  EXPECT_EQ(text_at(kRow, kColumn + c.length, 1), ".") << "nothing written past the field";
  EXPECT_FALSE(machine().video().cursor_visible());
}

const Key kEnter = ch('\r'), kEsc = ch('\x1B'), kBack = ch('\b');

INSTANTIATE_TEST_SUITE_P(
    FieldEditor, EditFieldTest,
    // clang-format off
    ::testing::Values(
        EditCase{"FirstKeyReplacesTheShownText", "14.250.00", 9, is_digit_or_point, {ch('7'), kEnter}, 1, "7", 0,
                 "7        ", kText},
        EditCase{"EnterAloneKeepsTheShownText", "14.250.00", 9, is_digit_or_point, {kEnter}, 0, "14.250.00", 0,
                 "14.250.00", kText},
        EditCase{"BackspaceFirstEmptiesTheField", "12", 2, is_digit, {kBack, kEnter}, 0, "", 0, "  ", kText},
        EditCase{"NoRoomBeyondTheLength", "", 3, is_alphanumeric, {ch('a'), ch('B'), ch('3'), ch('d'), kEnter}, 3,
                 "aB3", 1, "aB3", kText},
        EditCase{"ArrowsAndFunctionKeysBeep", "", 3, is_digit,
                 {ext(key::kUp), ext(key::kF1), ext(key::kLeft), ch('5'), kEnter}, 1, "5", 3, "5  ", kText},
        EditCase{"AltPadCharacterIsRefused", "", 6, is_alphanumeric, {alt_pad(187), alt_pad(0xE9), ch('K'), kEnter},
                 1, "K", 2, "K     ", kText},
        EditCase{"EscLeavesTheTypedTextHighlighted", "", 9, is_digit_or_point, {ch('1'), ch('2'), kEsc}, 0, "12", 0,
                 "12       ", kHilite},
        EditCase{"CtrlEnterAndCtrlBackspace", "", 3, is_digit, {ch('1'), ch('2'), ch('3'), ch('\x7F'), ch('\n')}, 2,
                 "12", 0, "12 ", kText},
        EditCase{"DeleteEverythingThenEnter", "", 3, is_digit, {ch('1'), kBack, kBack, kEnter}, 0, "", 0, "   ",
                 kText},
        EditCase{"HexDigitsBothCases", "3F8", 3, is_hex_digit, {ch('f'), ch('F'), ch('g'), ch('0'), kEnter}, 3,
                 "fF0", 1, "fF0", kText},
        EditCase{"SignsAnywhere", "0", 3, is_digit_or_sign, {ch('1'), ch('+'), ch('-'), kEnter}, 3, "1+-", 0, "1+-",
                 kText}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A non-zero ASCII byte is the code itself and the scan is ignored, so Enter (13, 0x1C) gives 13.
// With ASCII 0 the code is 128 plus the scan: 0x42 gives 194. An Alt-pad 187 therefore reads the
// same as scan 0x3B. GetParam() must not be called here, as a TEST_F has no parameter.
TEST_F(EditFieldTest, ReadKeyGivesKeyCodes) {
  struct Case {
    Key key;
    KeyCode code;
  };
  // clang-format on
  const Case cases[] = {{{0, 0x3B}, 187}, {{0, 0x42}, 194}, {{0, 0x47}, 199}, {{0, 0x51}, 209},   {{0, 0x2D}, 173},
                        {{0, 0x2C}, 172}, {{13, 0x1C}, 13}, {{27, 0x01}, 27}, {alt_pad(187), 187}};
  for (const Case& c : cases) {
    push(c.key);
    EXPECT_EQ(read_key(station()), c.code);
  }
}

// Collects what the filter accepts in ascending code order, so expected strings must be in ASCII
// order too, such as "+-" before the digits.
std::string accepted(CharFilter filter) {
  std::string s;
  for (int c = 0; c < 128; ++c) {
    if (filter(static_cast<int16_t>(c))) s += static_cast<char>(c);
  }
  // Negative values are what characters of 128 and more become when a signed char is widened. Each
  // one accepted adds a '!', which no expected string contains.
  for (int c = -128; c < 0; ++c) {
    if (filter(static_cast<int16_t>(c))) s += '!';
  }
  return s;
}

TEST(CharFilters, AcceptExactlyTheirCharacters) {
  const std::string digits = "0123456789", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(accepted(is_alphanumeric), digits + upper + lower);
  EXPECT_EQ(accepted(is_letter), upper + lower);
  EXPECT_EQ(accepted(is_digit), digits);
  EXPECT_EQ(accepted(is_digit_or_point), "." + digits);
  EXPECT_EQ(accepted(is_digit_or_sign), "+-" + digits);
  EXPECT_EQ(accepted(is_hex_digit), digits + "ABCDEFabcdef");
}

class EditorIdleTest : public ProgramTest {
 protected:
  EditorIdleTest() { set_text(station().radio.freq_text, "14.250.00"); }
  // Types `keys` 200 ms into the edit, noting where the cursor is then.
  void type_later(std::string keys) {
    // `keys` is captured by value because the event runs after type_later has returned.
    machine().schedule_in(200000, [this, keys] {
      // The cursor is read before the keys go in, because the edit they end leaves it hidden.
      cursor_ = get_cursor(station());
      type(keys);
    });
  }
  // Row in the high byte, column in the low one: row 21, column 43 is 0x152B.
  uint16_t cursor_ = 0;
};

TEST_F(EditorIdleTest, StatusStaysLiveAndCursorShowsWhileEditing) {
  char buffer[10] = "";
  type("14");
  type_later("\r");
  EXPECT_EQ(edit_field(station(), buffer, 9, is_digit_or_point, kRow, kColumn), 2);
  EXPECT_EQ(cursor_, (kRow << 8) | (kColumn + 2));
  EXPECT_EQ(text_at(16, 23, 6), "IC-271") << "the status row is drawn while the editor waits";
  EXPECT_EQ(text_at(13, 23, 3), "  \xDB");
  EXPECT_FALSE(machine().video().cursor_visible());
}

// The dots at the status row must survive the 200 ms wait. No key has been typed by then, so the
// cursor is still on the field's first column although "PST" is shown.
TEST_F(EditorIdleTest, InsideSetupTheStatusIsNotUpdated) {
  setup_active(station()) = 1;
  fill_cells(station(), 1, 1, 0x07, '.', 2000);
  char buffer[4] = "PST";
  type_later("\r");
  EXPECT_EQ(edit_field(station(), buffer, 3, is_letter, 10, 70), 0);
  EXPECT_EQ(text_at(16, 23, 6), "......");
  EXPECT_EQ(cursor_, (10 << 8) | 70);
}

}  // namespace
