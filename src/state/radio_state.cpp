/*
 * Defines the shared operating state and registers its reset, which reuses the start-up
 * initializer so both give the same values.
 */
#include "state/radio_state.h"

#include "state/state_reset.h"

namespace {
RadioState initial_radio_state() {
  RadioState s{};
  // All other fields start at zero.
  s.interactive = 1;
  return s;
}
}  // namespace

RadioState radio_state = initial_radio_state();
uint16_t main_screen_open = 0;
uint16_t line_operation = 0;

namespace {
void reset_radio_state() {
  radio_state = initial_radio_state();
  main_screen_open = 0;
  line_operation = 0;
}
state::StateReset registered(&reset_radio_state);
}  // namespace
