// The operating-mode table with each family's mode code.
#pragma once
#include <cstdint>
#include <optional>

#include "state/values.h"

struct ModeEntry {
  const char* name;
  uint8_t icom_code;
  char kenwood_char;
  uint8_t ft747_code;
  uint8_t ft757_code;
  uint8_t ft990_code;
  char paragon_char;
};

// One row per Mode, in its order.
extern const ModeEntry mode_table[kModeCount];

inline const ModeEntry& mode_entry(Mode mode) { return mode_table[static_cast<int>(mode)]; }

// The first mode whose name matches the start of `text` over the name's
// length, without regard to case; none when no name does.
std::optional<Mode> find_mode(const char* text);
