#include "sim/sim_radio.h"

namespace sim {
// Placeholder until the Paragon lands.
std::unique_ptr<SimRadio> make_tentec_sim(uint8_t) { return nullptr; }
}  // namespace sim
