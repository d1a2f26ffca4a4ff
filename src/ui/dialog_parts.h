// What the operating dialogs share: the keypad's Num Lock and the Morse
// announcement of a choice.
#pragma once

class Station;

namespace dialog {

// The keypad types digits while Num Lock is on (bit 5 of the BIOS keyboard
// status byte at 0040h:0017h).
void set_num_lock(Station& station, bool on);

// Sends `text` in Morse when Morse feedback is on.
void announce(Station& station, const char* text);

}  // namespace dialog
