// The operating-mode table with each family's mode code.
#pragma once
#include <cstdint>

struct ModeEntry {
  const char* name;
  uint8_t icom_code;
  char kenwood_char;
  uint8_t ft747_code;
  uint8_t ft757_code;
  uint8_t ft990_code;
  char paragon_char;
};

constexpr int kModeCount = 5;
extern const ModeEntry mode_table[kModeCount];

// Index of the first entry whose name matches the start of `text` over the
// name's length, without regard to case; -1 when none does.
int find_mode(const char* text);
