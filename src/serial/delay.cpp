#include "serial/delay.h"

#include "state/state_reset.h"
#include "pc/machine.h"

namespace {

// The delay is calibrated by its first call. On this machine it waits on
// the machine's clock, so the calibration only marks the delay as ready; the
// first call still returns at once, as start-up expects.
bool g_calibrated = false;

void reset_delay() { g_calibrated = false; }
state::StateReset registered(&reset_delay);

}  // namespace

void delay_ms(int16_t count) {
  if (!g_calibrated) {
    g_calibrated = true;
    return;
  }
  if (count <= 0) return;
  pc::machine().wait_us(static_cast<uint64_t>(count) * 1000);
}
