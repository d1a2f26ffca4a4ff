// The operating dialogs of the main screen.
#pragma once

class Station;

void enter_frequency(Station& station);  // F2
void pick_mode(Station& station);        // F3
void enter_memory(Station& station);     // F5
void scan_window(Station& station);      // F7
