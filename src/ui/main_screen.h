// The main screen: fixed frame and menu bar, and the live part (big-digit
// frequency and the status row).
#pragma once
#include <cstdint>

#include "state/hook.h"

void draw_title_bar(const char* screen_name);
void draw_main_screen();
// True when a command changed what the fixed parts show (the callsign, the
// text, highlight or border colour) since draw_main_screen drew them: a
// CALLSIGN= of a macro, or of a batch run handed over.
bool main_screen_outdated();
void update_status();
// The clients connected to the network port while it listens (--listen),
// -1 when it does not; set at start-up by the program.
extern Hook<int()> network_clients_hook;
void draw_big_digits(int row, int column, int attribute, const char* text);
