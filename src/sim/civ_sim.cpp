#include "sim/sim_radio.h"

namespace sim {
// Placeholder until the CI-V radio lands.
std::unique_ptr<SimRadio> make_civ_sim(uint8_t, bool) { return nullptr; }
}  // namespace sim
