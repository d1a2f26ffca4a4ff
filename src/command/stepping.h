// Stepping by the arrow and page keys of the main screen: the next
// frequency or memory channel, executed as a FREQ or MEMO command.
#pragma once

// One frequency step up or down; `amount` 1 (arrows) or 5 (page keys).
void step_frequency(bool up, int amount);
// One memory channel up or down; sets the channel hold flag.
void step_memory(bool up);
