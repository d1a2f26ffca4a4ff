// Terminal input as BIOS keystrokes (ASCII, scan code), as the PC keyboard
// BIOS would have put them in its buffer. Pure: no terminal needed.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "pc/keyboard.h"

namespace host {

// One input as curses reports it: a character, or a curses key code
// (KEY_UP, KEY_F(1), ... or one of the keypad codes below).
struct TerminalInput {
  bool key_code;
  uint32_t value;
};

// A terminal in application keypad mode sends ESC O and a letter for each
// key of the numeric keypad; the terminal binding defines these sequences
// to curses with the codes given here.
struct KeypadSequence {
  const char* sequence;
  int code;
};
std::span<const KeypadSequence> keypad_sequences();

// Whether curses gave `code` for a key that the terminal description names
// beyond the standard ones (kUP5, kDC3 ...): such a key is decoded from the
// sequence curses has for it (keybound), as if it had come as characters.
bool is_described_key_code(int code);

// Decodes the inputs that were waiting together. ESC followed at once by a
// letter or digit is that key with Alt (the terminal's Meta sends ESC
// first); an ESC with nothing after it is the ESC key. A control sequence
// that came as characters (CSI, SS3) is the key it stands for in the forms
// of xterm, VT220, PuTTY, tmux, rxvt and the Linux console; one that no key
// sends, or one cut short, is dropped whole. The numeric keypad gives
// digits while Num Lock is on and cursor keys while it is off. Inputs no PC
// key matches are dropped.
std::vector<pc::Keystroke> decode_keys(std::span<const TerminalInput> inputs, bool num_lock);

}  // namespace host
