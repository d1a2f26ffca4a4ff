/*
 * Defines the shared radio state and registers its reset to zeros.
 */
#include "state/radio_state.h"

#include "state/state_reset.h"

RadioState radio_state{};

namespace {
state::StateReset registered([] { radio_state = RadioState{}; });
}  // namespace
