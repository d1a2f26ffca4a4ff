// Frequency and memory stepping by the arrow and page keys.
#pragma once

class Station;

void step_frequency(Station& station, bool up, int amount);
void step_memory(Station& station, bool up);
