// Frequency and memory stepping by the arrow and page keys.
#pragma once

void step_frequency(bool up, int amount);
void step_memory(bool up);
