// The millisecond delay all timing rests on.
#pragma once
#include <cstdint>

namespace pc {
class Machine;
}

// Waits `count` ms on `machine`'s clock.
void delay_ms(pc::Machine& machine, int16_t count);
// The same on the machine of pc::machine(), while callers are given theirs.
void delay_ms(int16_t count);
