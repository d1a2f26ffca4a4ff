// The millisecond delay all timing rests on.
#pragma once
#include <cstdint>

void delay_ms(int16_t count);
