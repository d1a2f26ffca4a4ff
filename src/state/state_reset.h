// Program-wide state is one instance of every record, as a DOS program has.
// Each module that keeps such state registers how to put it back to what it
// is at program start, so that every test can begin from a fresh program.
#pragma once

namespace state {

class StateReset {
 public:
  explicit StateReset(void (*reset)());
};

// Puts every registered module back to its start-of-program state.
void reset_program_state();

}  // namespace state
