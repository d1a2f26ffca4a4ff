#include "sim/sim_radio.h"

namespace sim {
// Placeholder until the Yaesu radios land.
std::unique_ptr<SimRadio> make_yaesu_sim(uint8_t) { return nullptr; }
}  // namespace sim
