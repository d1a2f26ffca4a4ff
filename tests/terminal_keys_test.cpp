// Terminal input decoded into BIOS keystrokes.
#include <gtest/gtest.h>

// Must stand before curses.h, which otherwise defines macros such as move, clear and erase that
// would rewrite the same names in the C++ headers below.
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"

namespace {

using host::TerminalInput;

// The flag tells a character from a curses key code, since both travel as plain numbers. A
// character is a Unicode code point, so U'é' goes in as 0xE9.
TerminalInput ch(uint32_t c) { return {false, c}; }
TerminalInput code(int c) { return {true, static_cast<uint32_t>(c)}; }

// Looks the code up by the bytes of the key's sequence, so the cases don't depend on the numbers
// the host assigns. An unlisted sequence records a failure without stopping, and the -1 goes on
// into the case.
int keypad_code(const char* sequence) {
  for (const host::KeypadSequence& k : host::keypad_sequences()) {
    if (std::string(k.sequence) == sequence) return k.code;
  }
  ADD_FAILURE() << "no keypad sequence " << sequence;
  return -1;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct KeyCase {
  std::string name;
  std::vector<TerminalInput> inputs;
  bool num_lock;
  // Ascii 0 means a key without a character, known by its scan code: Up is (0, 0x48). An empty
  // list expects the input to give no keystroke.
  std::vector<std::pair<int, int>> keys;  // (ascii, scan)
};
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, Decode) {
  const KeyCase& c = GetParam();
  std::vector<pc::Keystroke> got = host::decode_keys(c.inputs, c.num_lock);
  // Pairs of int compare and print without help from pc::Keystroke. Comparing whole vectors also
  // catches a missing, extra or misplaced keystroke.
  std::vector<std::pair<int, int>> pairs;
  for (pc::Keystroke k : got) pairs.emplace_back(k.ascii, k.scan);
  EXPECT_EQ(pairs, c.keys);
}

// Escape is ambiguous: before a letter or digit it means Alt and the two inputs become one
// keystroke, so 27 'x' gives (0, 0x2D). Before '.', a cursor key or another Escape it stays a
// keystroke of its own. Alt covers one character: 27 'x' 'x' gives Alt-X, then a plain x.
std::vector<KeyCase> cases() {
  // The two backspaces cross over: a terminal's 127 becomes BIOS 8, and its 8 becomes 127, both
  // with scan 0x0E. Num Lock changes a keypad key's ascii but not its scan code: 8 is ('8', 0x48)
  // with it on and (0, 0x48) with it off.
  std::vector<KeyCase> v = {
      {"F1", {code(KEY_F(1))}, false, {{0, 0x3B}}},
      {"F10", {code(KEY_F(10))}, false, {{0, 0x44}}},
      {"F12", {code(KEY_F(12))}, false, {{0, 0x86}}},
      {"ShiftF1", {code(KEY_F(13))}, false, {{0, 0x54}}},
      {"Up", {code(KEY_UP)}, false, {{0, 0x48}}},
      {"Down", {code(KEY_DOWN)}, false, {{0, 0x50}}},
      {"Left", {code(KEY_LEFT)}, false, {{0, 0x4B}}},
      {"Right", {code(KEY_RIGHT)}, false, {{0, 0x4D}}},
      {"PgUp", {code(KEY_PPAGE)}, false, {{0, 0x49}}},
      {"PgDn", {code(KEY_NPAGE)}, false, {{0, 0x51}}},
      {"Home", {code(KEY_HOME)}, false, {{0, 0x47}}},
      {"End", {code(KEY_END)}, false, {{0, 0x4F}}},
      {"Ins", {code(KEY_IC)}, false, {{0, 0x52}}},
      {"Del", {code(KEY_DC)}, false, {{0, 0x53}}},
      {"Enter", {ch(13)}, false, {{13, 0x1C}}},
      {"CtrlJ", {ch(10)}, false, {{10, 0x24}}},
      {"Tab", {ch(9)}, false, {{9, 0x0F}}},
      {"ShiftTab", {code(KEY_BTAB)}, false, {{0, 0x0F}}},
      {"Letter", {ch('a')}, false, {{'a', 0x1E}}},
      {"ShiftedDigitRow", {ch('@')}, false, {{'@', 0x03}}},
      {"Space", {ch(' ')}, false, {{' ', 0x39}}},
      {"CtrlA", {ch(1)}, false, {{1, 0x1E}}},
      {"TerminalBackspaceIsBiosBackspace", {ch(127)}, false, {{8, 0x0E}}},
      {"CursesBackspace", {code(KEY_BACKSPACE)}, false, {{8, 0x0E}}},
      {"CtrlHIsBiosCtrlBackspace", {ch(8)}, false, {{127, 0x0E}}},
      {"EscapeAlone", {ch(27)}, false, {{27, 0x01}}},
      {"AltX", {ch(27), ch('x')}, false, {{0, 0x2D}}},
      {"AltZ", {ch(27), ch('z')}, false, {{0, 0x2C}}},
      {"AltShiftX", {ch(27), ch('X')}, false, {{0, 0x2D}}},
      {"AltDigit", {ch(27), ch('1')}, false, {{0, 0x78}}},
      {"EscapeThenPunctuation", {ch(27), ch('.')}, false, {{27, 0x01}, {'.', 0x34}}},
      {"EscapeThenCursorKey", {ch(27), code(KEY_UP)}, false, {{27, 0x01}, {0, 0x48}}},
      {"TwoEscapes", {ch(27), ch(27)}, false, {{27, 0x01}, {27, 0x01}}},
      {"LetterAfterAltLetter", {ch(27), ch('x'), ch('x')}, false, {{0, 0x2D}, {'x', 0x2D}}},
      {"TypedLatinCharacter", {ch(U'é')}, false, {{0x82, 0}}},
      {"CharacterThePcLacks", {ch(U'€')}, false, {}},
      {"UnknownCursesKey", {code(KEY_MOUSE)}, false, {}},
      {"KeypadEightNumLockOn", {code(keypad_code("\033Ox"))}, true, {{'8', 0x48}}},
      {"KeypadEightNumLockOff", {code(keypad_code("\033Ox"))}, false, {{0, 0x48}}},
      {"KeypadZeroNumLockOn", {code(keypad_code("\033Op"))}, true, {{'0', 0x52}}},
      {"KeypadZeroNumLockOff", {code(keypad_code("\033Op"))}, false, {{0, 0x52}}},
      {"KeypadPointNumLockOn", {code(keypad_code("\033On"))}, true, {{'.', 0x53}}},
      {"KeypadPointNumLockOff", {code(keypad_code("\033On"))}, false, {{0, 0x53}}},
      {"KeypadFiveNumLockOff", {code(keypad_code("\033Ou"))}, false, {}},
      {"KeypadEnter", {code(keypad_code("\033OM"))}, false, {{13, 0x1C}}},
      {"KeypadMinus", {code(keypad_code("\033Om"))}, true, {{'-', 0x4A}}},
  };
  return v;
}

INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeys, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A code at or below KEY_MAX could be mistaken for a key curses reports itself.
TEST(TerminalKeypad, SequencesHaveCodesCursesDoesNotUse) {
  for (const host::KeypadSequence& k : host::keypad_sequences()) {
    // The + 1 skips the leading escape byte, so a failure prints "Ox" and sends no control
    // sequence to the terminal.
    EXPECT_GT(k.code, KEY_MAX) << k.sequence + 1;
  }
}

}  // namespace
