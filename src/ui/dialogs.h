// The operating dialogs of the main screen: F2 frequency, F3 mode, F5
// memory channel, F7 scan. Each builds one command for execute_command.
#pragma once

void enter_frequency();
void pick_mode();
void enter_memory();
void scan_window();
