#include "pc/delay.h"

#include "pc/machine.h"

// The delay is calibrated by its first call on a machine. On this machine
// it waits on the machine's clock, so the calibration only marks the delay
// as ready; the first call still returns at once, as start-up expects.
void delay_ms(pc::Machine& m, int16_t count) {
  if (!m.delay_calibrated()) {
    m.mark_delay_calibrated();
    return;
  }
  if (count <= 0) return;
  m.wait_us(static_cast<uint64_t>(count) * 1000);
}
