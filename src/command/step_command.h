// Where the step keys go, worked out from what the radio last reported,
// without touching the radio or the screen.
#pragma once
#include <cstdint>
#include <optional>

#include "state/values.h"

class Station;

// One step up or down from `from`: below 100 MHz `amount` x 100 Hz, from
// 100 MHz on `amount` x 1 kHz. None from 0 Hz (a reading of a radio that
// did not say) and when the step would leave 0.000.10 to 999.999.99 MHz.
std::optional<Frequency> frequency_step(Frequency from, bool up, int amount);

// The channel one up or down from `memory_channel` (decimal digits held as
// nibbles), not past 0 nor past what the family's memory frame carries.
uint16_t memory_step(Station& station, uint16_t memory_channel, bool up);
