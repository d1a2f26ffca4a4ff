// The PC keys that terminal input decodes to, as tables shared by the
// decoding of curses' key codes and of control sequences.
#pragma once
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <curses.h>

#include <array>
#include <cstdint>
#include <optional>

#include "host/terminal/terminal_keys.h"
#include "pc/keyboard.h"

namespace host {

// The keys of the cursor block and the function keys, as the enhanced
// keyboard's BIOS gives them (ASCII 0) alone and with Shift, Ctrl or Alt.
// With more than one held, Alt counts first, then Ctrl, as the BIOS does.
struct ModifiedScans {
  uint8_t plain, shift, ctrl, alt;
};
inline constexpr ModifiedScans kHome{0x47, 0x47, 0x77, 0x97};
inline constexpr ModifiedScans kUp{0x48, 0x48, 0x8D, 0x98};
inline constexpr ModifiedScans kPageUp{0x49, 0x49, 0x84, 0x99};
inline constexpr ModifiedScans kLeft{0x4B, 0x4B, 0x73, 0x9B};
inline constexpr ModifiedScans kRight{0x4D, 0x4D, 0x74, 0x9D};
inline constexpr ModifiedScans kEnd{0x4F, 0x4F, 0x75, 0x9F};
inline constexpr ModifiedScans kDown{0x50, 0x50, 0x91, 0xA0};
inline constexpr ModifiedScans kPageDown{0x51, 0x51, 0x76, 0xA1};
inline constexpr ModifiedScans kInsert{0x52, 0x52, 0x92, 0xA2};
inline constexpr ModifiedScans kDeleteKey{0x53, 0x53, 0x93, 0xA3};
inline constexpr ModifiedScans kBackTab{0x0F, 0x0F, 0x94, 0xA5};
// clang-format off
inline constexpr std::array<ModifiedScans, 12> kFunctionKeys = {{
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
}};
// clang-format on

// Modifier bits as xterm counts them in a sequence's parameter (1 + the bits).
inline constexpr uint8_t kShift = 1;
inline constexpr uint8_t kAlt = 2;
inline constexpr uint8_t kCtrl = 4;
inline constexpr uint8_t kMeta = 8;

constexpr pc::Keystroke with_modifiers(const ModifiedScans& k, uint8_t modifiers) {
  if ((modifiers & (kAlt | kMeta)) != 0) return {0, k.alt};
  if ((modifiers & kCtrl) != 0) return {0, k.ctrl};
  if ((modifiers & kShift) != 0) return {0, k.shift};
  return {0, k.plain};
}

// The numeric keypad: the code curses gives each sequence, the key with Num
// Lock on and the key with Num Lock off. Scan 0 means no key: the BIOS puts
// nothing in its buffer for the centre key without Num Lock. curses numbers
// the keys that a terminal description adds beyond its standard ones (kUP5,
// kDC3 ...) from KEY_MAX up, one for each: the keypad's codes lie far above
// the most any description has.
inline constexpr int kKeypadBase = KEY_MAX + 0x1000;
struct KeypadKey {
  KeypadSequence sequence;
  pc::Keystroke num_lock_on;
  pc::Keystroke num_lock_off;
};
inline constexpr std::array<KeypadKey, 16> kKeypadKeys = {{
    {{"\033Op", kKeypadBase + 0}, {'0', 0x52}, {0, 0x52}},
    {{"\033Oq", kKeypadBase + 1}, {'1', 0x4F}, {0, 0x4F}},
    {{"\033Or", kKeypadBase + 2}, {'2', 0x50}, {0, 0x50}},
    {{"\033Os", kKeypadBase + 3}, {'3', 0x51}, {0, 0x51}},
    {{"\033Ot", kKeypadBase + 4}, {'4', 0x4B}, {0, 0x4B}},
    {{"\033Ou", kKeypadBase + 5}, {'5', 0x4C}, {0, 0}},
    {{"\033Ov", kKeypadBase + 6}, {'6', 0x4D}, {0, 0x4D}},
    {{"\033Ow", kKeypadBase + 7}, {'7', 0x47}, {0, 0x47}},
    {{"\033Ox", kKeypadBase + 8}, {'8', 0x48}, {0, 0x48}},
    {{"\033Oy", kKeypadBase + 9}, {'9', 0x49}, {0, 0x49}},
    {{"\033On", kKeypadBase + 10}, {'.', 0x53}, {0, 0x53}},
    {{"\033OM", kKeypadBase + 11}, {13, 0x1C}, {13, 0x1C}},
    {{"\033Oj", kKeypadBase + 12}, {'*', 0x37}, {'*', 0x37}},
    {{"\033Ok", kKeypadBase + 13}, {'+', 0x4E}, {'+', 0x4E}},
    {{"\033Om", kKeypadBase + 14}, {'-', 0x4A}, {'-', 0x4A}},
    {{"\033Oo", kKeypadBase + 15}, {'/', 0x35}, {'/', 0x35}},
}};

inline std::optional<pc::Keystroke> keypad_key(const KeypadKey& k, bool num_lock) {
  pc::Keystroke key = num_lock ? k.num_lock_on : k.num_lock_off;
  if (key.ascii == 0 && key.scan == 0) return std::nullopt;
  return key;
}

}  // namespace host
