#include "host/terminal/terminal_sequences.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_key_tables.h"

namespace host {

namespace {

// How a sequence opens after ESC: CSI "[", SS3 "O", the Linux console's
// function keys "[[".
enum Introducer : uint8_t { kCsi = 1, kSs3 = 2, kLinux = 4 };

// Sequences ending in a letter (xterm, VT100, VT220, PuTTY, tmux, rxvt):
// CSI 1 ; m X carries modifiers m, SS3 X none or a digit m.
struct LetterKey {
  uint8_t introducers;
  char final;
  const ModifiedScans* key;
  uint8_t modifiers;
};
// clang-format off
constexpr std::array<LetterKey, 24> kLetterKeys = {{
    {kCsi | kSs3, 'A', &kUp, 0}, {kCsi | kSs3, 'B', &kDown, 0},
    {kCsi | kSs3, 'C', &kRight, 0}, {kCsi | kSs3, 'D', &kLeft, 0},
    {kCsi | kSs3, 'H', &kHome, 0}, {kCsi | kSs3, 'F', &kEnd, 0},
    {kCsi | kSs3, 'P', &kFunctionKeys[0], 0}, {kCsi | kSs3, 'Q', &kFunctionKeys[1], 0},
    {kCsi | kSs3, 'R', &kFunctionKeys[2], 0}, {kCsi | kSs3, 'S', &kFunctionKeys[3], 0},
    {kCsi, 'Z', &kBackTab, 0},
    // rxvt: Shift with the arrows as CSI a-d, Ctrl as SS3 a-d.
    {kCsi, 'a', &kUp, kShift}, {kCsi, 'b', &kDown, kShift}, {kCsi, 'c', &kRight, kShift}, {kCsi, 'd', &kLeft, kShift},
    {kSs3, 'a', &kUp, kCtrl}, {kSs3, 'b', &kDown, kCtrl}, {kSs3, 'c', &kRight, kCtrl}, {kSs3, 'd', &kLeft, kCtrl},
    // The Linux console's F1-F5.
    {kLinux, 'A', &kFunctionKeys[0], 0}, {kLinux, 'B', &kFunctionKeys[1], 0}, {kLinux, 'C', &kFunctionKeys[2], 0},
    {kLinux, 'D', &kFunctionKeys[3], 0}, {kLinux, 'E', &kFunctionKeys[4], 0},
}};
// clang-format on

// CSI n ~ (VT220 and its followers): the key by its number; xterm adds
// modifiers as CSI n ; m ~, rxvt ends the sequence in $ for Shift, ^ for
// Ctrl and @ for both.
struct NumberedKey {
  int number;
  const ModifiedScans* key;
};
// clang-format off
constexpr std::array<NumberedKey, 20> kNumberedKeys = {{
    {1, &kHome}, {2, &kInsert}, {3, &kDeleteKey}, {4, &kEnd}, {5, &kPageUp}, {6, &kPageDown},
    {7, &kHome}, {8, &kEnd},  // rxvt
    {11, &kFunctionKeys[0]}, {12, &kFunctionKeys[1]}, {13, &kFunctionKeys[2]}, {14, &kFunctionKeys[3]},
    {15, &kFunctionKeys[4]}, {17, &kFunctionKeys[5]}, {18, &kFunctionKeys[6]}, {19, &kFunctionKeys[7]},
    {20, &kFunctionKeys[8]}, {21, &kFunctionKeys[9]}, {23, &kFunctionKeys[10]}, {24, &kFunctionKeys[11]},
}};
// clang-format on
struct NumberedEnd {
  char final;
  uint8_t modifiers;
};
constexpr std::array<NumberedEnd, 4> kNumberedEnds = {{{'~', 0}, {'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift}}};

bool is_character(const TerminalInput& in, uint32_t c) { return !in.key_code && in.value == c; }
// ECMA-48: parameter bytes 30h-3Fh, then one final byte 40h-7Eh; rxvt's
// Shift ends a sequence in $.
bool is_parameter(const TerminalInput& in) { return !in.key_code && in.value >= 0x30 && in.value <= 0x3F; }
bool is_final(const TerminalInput& in) {
  return !in.key_code && ((in.value >= 0x40 && in.value <= 0x7E) || in.value == '$');
}

// The numbers of a parameter text ("1;5"), an empty one as 0; false for
// any other text (a private marker such as "?", a number no key has).
bool parse_numbers(std::string_view text, std::vector<int>& numbers) {
  constexpr int kLargest = 9999;
  numbers.assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() <= kLargest / 10) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// The key of a whole sequence; nullopt for one no key sends.
std::optional<pc::Keystroke> sequence_key(Introducer introducer, std::string_view parameters, char final, bool num_lock,
                                          uint8_t held) {
  std::vector<int> numbers;
  if (!parse_numbers(parameters, numbers) || numbers.size() > 2) return std::nullopt;
  if (introducer == kSs3) {
    for (const KeypadKey& k : kKeypadKeys) {
      if (k.sequence.sequence[2] == final) return keypad_key(k, num_lock);
    }
  }
  // CSI's modifiers are its second number, SS3's its only one.
  int modifier = introducer == kSs3 ? numbers[0] : numbers.size() > 1 ? numbers[1] : 0;
  if (modifier > 1 + (kShift | kAlt | kCtrl | kMeta)) return std::nullopt;
  if (modifier > 0) held |= static_cast<uint8_t>(modifier - 1);
  if (introducer == kCsi) {
    for (const NumberedEnd& end : kNumberedEnds) {
      if (end.final != final) continue;
      for (const NumberedKey& k : kNumberedKeys) {
        if (k.number == numbers[0]) return with_modifiers(*k.key, held | end.modifiers);
      }
      return std::nullopt;
    }
  }
  for (const LetterKey& k : kLetterKeys) {
    if ((k.introducers & introducer) != 0 && k.final == final) return with_modifiers(*k.key, held | k.modifiers);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Sequence> read_sequence(std::span<const TerminalInput> in, bool num_lock, uint8_t held) {
  if (in.empty()) return std::nullopt;
  Introducer introducer;
  size_t i = 1;
  if (is_character(in[0], '[')) {
    introducer = kCsi;
    if (in.size() > 1 && is_character(in[1], '[')) {
      introducer = kLinux;
      i = 2;
    }
  } else if (is_character(in[0], 'O') && in.size() > 1) {
    introducer = kSs3;
  } else {
    return std::nullopt;
  }
  std::string parameters;
  if (introducer != kLinux) {
    for (; i < in.size() && is_parameter(in[i]); ++i) parameters += static_cast<char>(in[i].value);
  }
  if (i == in.size()) return Sequence{i, std::nullopt};
  if (!is_final(in[i])) {
    // ESC O and a character no sequence has: Alt-O, typed before it.
    if (introducer == kSs3 && i == 1) return std::nullopt;
    return Sequence{i, std::nullopt};
  }
  char final = static_cast<char>(in[i].value);
  return Sequence{i + 1, sequence_key(introducer, parameters, final, num_lock, held)};
}

}  // namespace host
