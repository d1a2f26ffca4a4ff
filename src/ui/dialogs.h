// The operating dialogs of the main screen.
#pragma once

void enter_frequency();  // F2
void pick_mode();        // F3
void enter_memory();     // F5
void scan_window();      // F7
