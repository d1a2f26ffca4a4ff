// The millisecond delay all timing rests on.
#pragma once
#include <cstdint>

namespace pc {
class Machine;
}

// Waits `count` ms on `machine`'s clock.
void delay_ms(pc::Machine& machine, int16_t count);
