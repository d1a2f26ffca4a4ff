// Control sequences that came as characters: keys the terminal
// description does not name (PuTTY's and tmux's Home, ESC [ 1 ~, under a
// TERM whose Home is ESC O H), and everything else a terminal may send.
// Pure: no terminal needed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "host/terminal/terminal_keys.h"
#include "pc/keyboard.h"

namespace host {

// A control sequence read from what follows an ESC: how many inputs it
// took and its key, if any.
struct Sequence {
  size_t length;
  std::optional<pc::Keystroke> key;
};

// The control sequence that `in` (what follows an ESC) opens, its key with
// the modifiers `held` as well (Alt, for an ESC before the ESC); nullopt
// when it opens none. A sequence cut short, or broken by an input that has
// no place in one, takes what it read and gives no key: it is never an ESC
// and characters typed.
std::optional<Sequence> read_sequence(std::span<const TerminalInput> in, bool num_lock, uint8_t held);

}  // namespace host
