// Terminal input decoded into BIOS keystrokes.
#include <gtest/gtest.h>

// Runs terminal input through host::decode_keys and compares the BIOS keystrokes that come out
// with a table. Small helpers build each row's input from curses key codes, single characters or
// whole escape sequences, and every row of cases() becomes one run of the Decode test. A separate
// test opens a real curses screen to check that the codes the host gives the keypad sequences
// clash with none that curses hands out. NCURSES_NOMACROS has to come before curses.h, or curses
// defines macros with names such as clear and move that would rewrite ordinary C++ code.
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_keys.h"

namespace {

using host::TerminalInput;

// The flag keeps key codes and characters apart, since their numbers overlap: KEY_UP is 259 in
// ncurses, and so is the code point of the letter ă.
TerminalInput ch(uint32_t c) { return {false, c}; }
TerminalInput code(int c) { return {true, static_cast<uint32_t>(c)}; }
// Characters as curses passes on a sequence it does not know.
std::vector<TerminalInput> chars(std::string_view text) {
  std::vector<TerminalInput> v;
  // A plain char may be signed, and without the cast a byte from 0x80 up would widen to a huge
  // code. Each byte becomes one input, so non-ASCII characters go through ch() instead.
  for (char c : text) v.push_back(ch(static_cast<unsigned char>(c)));
  return v;
}

// Looks the code up in the host's own table, so the cases hold no fixed numbers. It runs while the
// case table is built, before any test starts; a sequence missing there is recorded as a failure,
// and -1 merely lets the building go on.
int keypad_code(const char* sequence) {
  for (const host::KeypadSequence& k : host::keypad_sequences()) {
    if (std::string(k.sequence) == sequence) return k.code;
  }
  ADD_FAILURE() << "no keypad sequence " << sequence;
  return -1;
}

struct KeyCase {
  std::string name;
  std::vector<TerminalInput> inputs;
  bool num_lock;
  // In the order they must come out. An ascii of 0 marks a key known by its scan code alone, and
  // an empty list means the input must yield nothing.
  std::vector<std::pair<int, int>> keys;  // (ascii, scan)
};
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, Decode) {
  const KeyCase& c = GetParam();
  // All the input goes in one call because the meaning of ESC depends on what follows: 27 alone is
  // the Escape key, 27 then 'x' is the single keystroke Alt-X (0, 0x2D).
  std::vector<pc::Keystroke> got = host::decode_keys(c.inputs, c.num_lock);
  std::vector<std::pair<int, int>> pairs;
  for (pc::Keystroke k : got) pairs.emplace_back(k.ascii, k.scan);
  EXPECT_EQ(pairs, c.keys);
}

std::vector<KeyCase> cases() {
  // In xterm sequences the modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4: 5 is Ctrl, 3 is
  // Alt, and 7 is Ctrl with Alt, which must decode as Alt. Curses numbers work by twelves instead:
  // F25 is 12 past F13, hence Ctrl-F1, and F60 is the last of the Alt group F49 to F60. The two
  // backspaces cross over, 127 giving 8 and 8 giving 127. ESC O with nothing after it is Alt-O,
  // whereas a lone ESC [ is dropped.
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
      // Function keys with modifiers as terminal descriptions number them,
      // twelve at a time from F13: Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift.
      {"ShiftF11", {code(KEY_F(23))}, false, {{0, 0x87}}},
      {"CtrlF1", {code(KEY_F(25))}, false, {{0, 0x5E}}},
      {"AltF12", {code(KEY_F(60))}, false, {{0, 0x8C}}},
      {"ShiftLeft", {code(KEY_SLEFT)}, false, {{0, 0x4B}}},
      // Sequences that came as characters, the terminal description naming
      // other ones for the key (tmux and PuTTY under TERM=xterm, rxvt).
      {"Vt220Home", chars("\033[1~"), false, {{0, 0x47}}},
      {"CsiHome", chars("\033[H"), false, {{0, 0x47}}},
      {"Vt220End", chars("\033[4~"), false, {{0, 0x4F}}},
      {"CsiEnd", chars("\033[F"), false, {{0, 0x4F}}},
      {"Ss3Home", chars("\033OH"), false, {{0, 0x47}}},
      {"Ss3End", chars("\033OF"), false, {{0, 0x4F}}},
      {"RxvtHome", chars("\033[7~"), false, {{0, 0x47}}},
      {"RxvtEnd", chars("\033[8~"), false, {{0, 0x4F}}},
      {"CsiUp", chars("\033[A"), false, {{0, 0x48}}},
      {"Ss3Down", chars("\033OB"), false, {{0, 0x50}}},
      {"Vt220Delete", chars("\033[3~"), false, {{0, 0x53}}},
      {"Vt220PgDn", chars("\033[6~"), false, {{0, 0x51}}},
      {"Ss3F1", chars("\033OP"), false, {{0, 0x3B}}},
      {"PuttyF1", chars("\033[11~"), false, {{0, 0x3B}}},
      {"Vt220F6", chars("\033[17~"), false, {{0, 0x40}}},
      {"Vt220F12", chars("\033[24~"), false, {{0, 0x86}}},
      {"LinuxF5", chars("\033[[E"), false, {{0, 0x3F}}},
      {"BackTab", chars("\033[Z"), false, {{0, 0x0F}}},
      {"XtermCtrlHome", chars("\033[1;5H"), false, {{0, 0x77}}},
      {"XtermShiftF1", chars("\033[1;2P"), false, {{0, 0x54}}},
      {"XtermAltF10", chars("\033[21;3~"), false, {{0, 0x71}}},
      {"XtermCtrlPgUp", chars("\033[5;5~"), false, {{0, 0x84}}},
      {"XtermCtrlAltLeftIsAlt", chars("\033[1;7D"), false, {{0, 0x9B}}},
      {"RxvtCtrlHome", chars("\033[7^"), false, {{0, 0x77}}},
      {"RxvtShiftEnd", chars("\033[8$"), false, {{0, 0x4F}}},
      {"RxvtCtrlLeft", chars("\033Od"), false, {{0, 0x73}}},
      {"MetaBeforeSequenceIsAlt", chars("\033\033[A"), false, {{0, 0x98}}},
      {"KeypadAsCharacters", chars("\033Ox"), true, {{'8', 0x48}}},
      {"SequencesAmongTyping", chars("a\033[1~\033[4~b"), false, {{'a', 0x1E}, {0, 0x47}, {0, 0x4F}, {'b', 0x30}}},
      // Sequences that no key sends, or cut short: dropped whole, never an
      // ESC that leaves the main screen.
      {"FocusIn", chars("\033[I"), false, {}},
      {"BracketedPasteStart", chars("\033[200~"), false, {}},
      {"UnknownNumber", chars("\033[99~"), false, {}},
      {"TerminalReply", chars("\033[?1;2c"), false, {}},
      {"KeypadCentreNumLockOff", chars("\033OE"), false, {}},
      {"CutShort", chars("\033[1;"), false, {}},
      {"LoneBracket", chars("\033["), false, {}},
      {"KeyAfterUnknownSequence", chars("\033[99~x"), false, {{'x', 0x2D}}},
      {"BrokenByAKey", {ch(27), ch('['), ch('1'), code(KEY_UP)}, false, {{0, 0x48}}},
      {"AltO", chars("\033O"), false, {{0, 0x18}}},
  };
  return v;
}

// The case name becomes part of the test name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeys, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// curses numbers the keys a terminal description adds (kDC3, kUP5 ...)
// from KEY_MAX up: under a description with many of them, none of those
// codes is the keypad's.
TEST(TerminalKeypad, SequencesHaveCodesCursesDoesNotUse) {
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  ASSERT_TRUE(out != nullptr && in != nullptr);
  // Unlike initscr, newterm returns null for a terminal it cannot set up instead of ending the
  // process, so the test can be skipped.
  SCREEN* screen = newterm("xterm-256color", out, in);
  if (screen == nullptr) {
    std::fclose(out);
    std::fclose(in);
    GTEST_SKIP() << "no xterm-256color terminal description";
  }
  // ncurses loads the description's key sequences when keypad mode is first turned on; without
  // this, keybound would have nothing to find and the check below would prove nothing.
  keypad(stdscr, TRUE);
  for (const host::KeypadSequence& k : host::keypad_sequences()) {
    // The + 1 steps over the leading ESC, so that a failure message does not send a live escape
    // sequence to the terminal.
    EXPECT_GT(k.code, KEY_MAX) << k.sequence + 1;
    // Asks for the first sequence bound to the code: null if there is none, otherwise a string the
    // caller must free.
    char* bound = keybound(k.code, 0);
    EXPECT_EQ(bound, nullptr) << k.sequence + 1 << " shares its code with " << (bound != nullptr ? bound + 1 : "");
    std::free(bound);
    EXPECT_FALSE(host::is_described_key_code(k.code));
  }
  // The description's own added keys are decoded from their sequences.
  EXPECT_TRUE(host::is_described_key_code(KEY_MAX + 11));
  EXPECT_FALSE(host::is_described_key_code(KEY_HOME));
  // The screen writes to these streams, so it is ended and deleted before they are closed. The
  // checks above are EXPECTs, so a failed one still reaches this point.
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
}

}  // namespace
