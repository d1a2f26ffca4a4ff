/*
 * Collects reset functions during static construction and runs them in registration order, which
 * across source files is unspecified.
 */
#include "state/state_reset.h"

#include <vector>

namespace state {

namespace {
std::vector<void (*)()>& registry() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

StateReset::StateReset(void (*reset)()) { registry().push_back(reset); }

void reset_program_state() {
  for (auto* r : registry()) r();
}

}  // namespace state
