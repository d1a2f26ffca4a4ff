// Keys: a KeyCode is the character code of a key, or its BIOS scan code plus
// 128 for a key without one.
#pragma once
#include <cstdint>

using KeyCode = uint16_t;

namespace key {
constexpr KeyCode kBackspace = 8, kLineFeed = 10, kEnter = 13, kEsc = 27, kCtrlBackspace = 127;
constexpr KeyCode kAltZ = 172, kAltX = 173;
constexpr KeyCode kF1 = 187, kF2 = 188, kF3 = 189, kF4 = 190, kF5 = 191, kF6 = 192, kF7 = 193, kF8 = 194;
constexpr KeyCode kF9 = 195, kF10 = 196;
constexpr KeyCode kHome = 199, kUp = 200, kPgUp = 201, kLeft = 203, kRight = 205, kEnd = 207, kDown = 208, kPgDn = 209;
}  // namespace key

bool key_waiting();
KeyCode read_key();
