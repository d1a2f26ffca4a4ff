#define NCURSES_NOMACROS 1
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include <array>
#include <optional>
#include <string_view>

#include "host/terminal/terminal_cp437.h"

namespace host {

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDelete = 127;
constexpr pc::Keystroke kEscapeKey{kEscape, 0x01};

// Scan codes of the US keyboard's main block, key by key.
struct MainKey {
  std::string_view characters;  // unshifted, shifted
  uint8_t scan;
};
// clang-format off
constexpr std::array<MainKey, 47> kMainKeys = {{
    {"1!", 0x02}, {"2@", 0x03}, {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06}, {"6^", 0x07},
    {"7&", 0x08}, {"8*", 0x09}, {"9(", 0x0A}, {"0)", 0x0B}, {"-_", 0x0C}, {"=+", 0x0D},
    {"qQ", 0x10}, {"wW", 0x11}, {"eE", 0x12}, {"rR", 0x13}, {"tT", 0x14}, {"yY", 0x15},
    {"uU", 0x16}, {"iI", 0x17}, {"oO", 0x18}, {"pP", 0x19}, {"[{", 0x1A}, {"]}", 0x1B},
    {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21}, {"gG", 0x22}, {"hH", 0x23},
    {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28}, {"`~", 0x29},
    {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F}, {"bB", 0x30},
    {"nN", 0x31}, {"mM", 0x32}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35},
}};
// clang-format on
constexpr uint8_t kSpaceScan = 0x39;

std::optional<uint8_t> main_scan(char c) {
  if (c == ' ') return kSpaceScan;
  for (const MainKey& k : kMainKeys) {
    if (k.characters.find(c) != std::string_view::npos) return k.scan;
  }
  return std::nullopt;
}

// Control characters whose key is not Ctrl with a letter, and the swap of
// the two erase codes: the terminal's Backspace sends DEL and Ctrl-Backspace
// sends BS, while the BIOS gives BS for Backspace and DEL for Ctrl-Backspace.
struct ControlKey {
  uint8_t terminal;
  pc::Keystroke key;
};
// clang-format off
constexpr std::array<ControlKey, 11> kControlKeys = {{
    {0, {0, 0x03}},            // Ctrl-@ (Ctrl-2)
    {kBackspace, {kDelete, 0x0E}},
    {9, {9, 0x0F}},            // Tab
    {13, {13, 0x1C}},          // Enter
    {kEscape, kEscapeKey},
    {28, {28, 0x2B}},          // Ctrl-backslash
    {29, {29, 0x1B}},          // Ctrl-]
    {30, {30, 0x07}},          // Ctrl-^ (Ctrl-6)
    {31, {31, 0x0C}},          // Ctrl-_ (Ctrl-minus)
    {kDelete, {kBackspace, 0x0E}},
    {10, {10, 0x24}},          // Ctrl-J
}};
// clang-format on

std::optional<pc::Keystroke> character_key(uint32_t ch) {
  if (ch < 0x80) {
    for (const ControlKey& k : kControlKeys) {
      if (k.terminal == ch) return k.key;
    }
    if (ch >= 1 && ch <= 26) {
      // Ctrl and a letter: the letter's scan code.
      return pc::Keystroke{static_cast<uint8_t>(ch), *main_scan(static_cast<char>('a' + ch - 1))};
    }
    std::optional<uint8_t> scan = main_scan(static_cast<char>(ch));
    if (!scan) return std::nullopt;
    return pc::Keystroke{static_cast<uint8_t>(ch), *scan};
  }
  // Other characters typed on the terminal: the PC character, no key.
  std::optional<uint8_t> code = unicode_to_cp437(ch);
  if (!code) return std::nullopt;
  return pc::Keystroke{*code, 0};
}

// Alt with a key of the main block: ASCII 0 and the letter's scan code; the
// digit row and - = have scan codes of their own (Alt-1 is 78h).
std::optional<uint8_t> alt_scan(uint32_t ch) {
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(0x78 + (ch - '1'));
  if (ch == '0') return 0x81;
  if (ch == '-') return 0x82;
  if (ch == '=') return 0x83;
  bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  if (!letter) return std::nullopt;
  return main_scan(static_cast<char>(ch));
}

// Cursor and function keys: ASCII 0 and the key's scan code.
struct ExtendedKey {
  int code;
  uint8_t scan;
};
// clang-format off
constexpr std::array<ExtendedKey, 15> kExtendedKeys = {{
    {KEY_UP, 0x48}, {KEY_DOWN, 0x50}, {KEY_LEFT, 0x4B}, {KEY_RIGHT, 0x4D},
    {KEY_PPAGE, 0x49}, {KEY_NPAGE, 0x51}, {KEY_HOME, 0x47}, {KEY_END, 0x4F},
    {KEY_IC, 0x52}, {KEY_DC, 0x53}, {KEY_BTAB, 0x0F},
    // The corners of a keypad that curses knows by name.
    {KEY_A1, 0x47}, {KEY_A3, 0x49}, {KEY_C1, 0x4F}, {KEY_C3, 0x51},
}};
// clang-format on

std::optional<uint8_t> function_scan(int code) {
  // F1-F10 are 3Bh-44h, F11 and F12 85h and 86h; terminals send Shift-F1 to
  // Shift-F10 as F13-F22, which the PC has at 54h-5Dh.
  int n = code - KEY_F0;
  if (n >= 1 && n <= 10) return static_cast<uint8_t>(0x3B + n - 1);
  if (n == 11 || n == 12) return static_cast<uint8_t>(0x85 + n - 11);
  if (n >= 13 && n <= 22) return static_cast<uint8_t>(0x54 + n - 13);
  return std::nullopt;
}

// The numeric keypad: the code curses gives each sequence, the key with Num
// Lock on and the key with Num Lock off. Scan 0 means no key: the BIOS puts
// nothing in its buffer for the centre key without Num Lock.
constexpr int kKeypadBase = KEY_MAX + 1;
struct KeypadKey {
  KeypadSequence sequence;
  pc::Keystroke num_lock_on;
  pc::Keystroke num_lock_off;
};
constexpr std::array<KeypadKey, 16> kKeypadKeys = {{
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

const std::array<KeypadSequence, kKeypadKeys.size()> kKeypadSequences = [] {
  std::array<KeypadSequence, kKeypadKeys.size()> s{};
  for (size_t i = 0; i < kKeypadKeys.size(); ++i) s[i] = kKeypadKeys[i].sequence;
  return s;
}();

std::optional<pc::Keystroke> code_key(int code, bool num_lock) {
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.code == code) return pc::Keystroke{0, k.scan};
  }
  if (std::optional<uint8_t> scan = function_scan(code)) return pc::Keystroke{0, *scan};
  if (code == KEY_BACKSPACE) return pc::Keystroke{kBackspace, 0x0E};
  if (code == KEY_ENTER) return pc::Keystroke{13, 0x1C};
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.sequence.code != code) continue;
    pc::Keystroke key = num_lock ? k.num_lock_on : k.num_lock_off;
    if (key.ascii == 0 && key.scan == 0) return std::nullopt;
    return key;
  }
  return std::nullopt;
}

}  // namespace

std::span<const KeypadSequence> keypad_sequences() { return kKeypadSequences; }

std::vector<pc::Keystroke> decode_keys(std::span<const TerminalInput> inputs, bool num_lock) {
  std::vector<pc::Keystroke> keys;
  bool escape_waiting = false;
  for (const TerminalInput& in : inputs) {
    if (escape_waiting) {
      escape_waiting = false;
      if (!in.key_code) {
        if (std::optional<uint8_t> scan = alt_scan(in.value)) {
          keys.push_back({0, *scan});
          continue;
        }
      }
      keys.push_back(kEscapeKey);
    }
    if (!in.key_code && in.value == kEscape) {
      escape_waiting = true;
      continue;
    }
    std::optional<pc::Keystroke> key =
        in.key_code ? code_key(static_cast<int>(in.value), num_lock) : character_key(in.value);
    if (key) keys.push_back(*key);
  }
  if (escape_waiting) keys.push_back(kEscapeKey);
  return keys;
}

}  // namespace host
