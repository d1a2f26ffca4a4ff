#include "sim/sim_radio.h"

namespace sim {
// Placeholder until the Kenwood radio lands.
std::unique_ptr<SimRadio> make_kenwood_sim() { return nullptr; }
}  // namespace sim
