#define NCURSES_NOMACROS 1
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include <array>
#include <optional>
#include <string_view>

#include "host/terminal/terminal_cp437.h"
#include "host/terminal/terminal_key_tables.h"
#include "host/terminal/terminal_sequences.h"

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

// Cursor and function keys that curses knows by name.
struct ExtendedKey {
  int code;
  const ModifiedScans* key;
  uint8_t modifiers;
};
// clang-format off
constexpr std::array<ExtendedKey, 25> kExtendedKeys = {{
    {KEY_UP, &kUp, 0}, {KEY_DOWN, &kDown, 0}, {KEY_LEFT, &kLeft, 0}, {KEY_RIGHT, &kRight, 0},
    {KEY_PPAGE, &kPageUp, 0}, {KEY_NPAGE, &kPageDown, 0}, {KEY_HOME, &kHome, 0}, {KEY_END, &kEnd, 0},
    {KEY_IC, &kInsert, 0}, {KEY_DC, &kDeleteKey, 0}, {KEY_BTAB, &kBackTab, 0},
    // The corners of a keypad that curses knows by name.
    {KEY_A1, &kHome, 0}, {KEY_A3, &kPageUp, 0}, {KEY_C1, &kEnd, 0}, {KEY_C3, &kPageDown, 0},
    // The same keys with Shift, as terminal descriptions name them.
    {KEY_SR, &kUp, kShift}, {KEY_SF, &kDown, kShift}, {KEY_SLEFT, &kLeft, kShift}, {KEY_SRIGHT, &kRight, kShift},
    {KEY_SPREVIOUS, &kPageUp, kShift}, {KEY_SNEXT, &kPageDown, kShift}, {KEY_SHOME, &kHome, kShift},
    {KEY_SEND, &kEnd, kShift}, {KEY_SIC, &kInsert, kShift}, {KEY_SDC, &kDeleteKey, kShift},
}};
// clang-format on

std::optional<pc::Keystroke> function_key(int code) {
  // Terminal descriptions number the function keys with modifiers on from
  // F13, twelve at a time: Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift.
  constexpr std::array<uint8_t, 6> kGroups = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
  int n = code - KEY_F0 - 1;
  if (n < 0 || n >= static_cast<int>(kFunctionKeys.size() * kGroups.size())) return std::nullopt;
  return with_modifiers(kFunctionKeys[static_cast<size_t>(n) % kFunctionKeys.size()],
                        kGroups[static_cast<size_t>(n) / kFunctionKeys.size()]);
}

const std::array<KeypadSequence, kKeypadKeys.size()> kKeypadSequences = [] {
  std::array<KeypadSequence, kKeypadKeys.size()> s{};
  for (size_t i = 0; i < kKeypadKeys.size(); ++i) s[i] = kKeypadKeys[i].sequence;
  return s;
}();

std::optional<pc::Keystroke> code_key(int code, bool num_lock) {
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.code == code) return with_modifiers(*k.key, k.modifiers);
  }
  if (std::optional<pc::Keystroke> key = function_key(code)) return key;
  if (code == KEY_BACKSPACE) return pc::Keystroke{kBackspace, 0x0E};
  if (code == KEY_ENTER) return pc::Keystroke{13, 0x1C};
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.sequence.code == code) return keypad_key(k, num_lock);
  }
  return std::nullopt;
}

bool is_escape(const TerminalInput& in) { return !in.key_code && in.value == kEscape; }

}  // namespace

std::span<const KeypadSequence> keypad_sequences() { return kKeypadSequences; }

bool is_described_key_code(int code) {
  if (code <= KEY_MAX) return false;
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.sequence.code == code) return false;
  }
  return true;
}

std::vector<pc::Keystroke> decode_keys(std::span<const TerminalInput> inputs, bool num_lock) {
  std::vector<pc::Keystroke> keys;
  for (size_t i = 0; i < inputs.size();) {
    const TerminalInput& in = inputs[i];
    if (!is_escape(in)) {
      std::optional<pc::Keystroke> key =
          in.key_code ? code_key(static_cast<int>(in.value), num_lock) : character_key(in.value);
      if (key) keys.push_back(*key);
      ++i;
      continue;
    }
    std::span<const TerminalInput> rest = inputs.subspan(i + 1);
    std::optional<Sequence> sequence = read_sequence(rest, num_lock, 0);
    size_t taken = 1;
    if (!sequence && !rest.empty() && is_escape(rest[0])) {
      // ESC before a key's sequence: that key with Alt (Meta sends ESC first).
      sequence = read_sequence(rest.subspan(1), num_lock, kAlt);
      taken = 2;
    }
    if (sequence) {
      if (sequence->key) keys.push_back(*sequence->key);
      i += taken + sequence->length;
      continue;
    }
    if (!rest.empty() && !rest[0].key_code) {
      if (std::optional<uint8_t> scan = alt_scan(rest[0].value)) {
        keys.push_back({0, *scan});
        i += 2;
        continue;
      }
    }
    keys.push_back(kEscapeKey);
    ++i;
  }
  return keys;
}

}  // namespace host
