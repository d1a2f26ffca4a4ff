// The main screen: fixed frame and menu bar, and the live part (big-digit
// frequency and the status row).
#pragma once
#include <cstdint>

#include "state/hook.h"

class Station;

void draw_title_bar(Station& station, const char* screen_name);
void draw_main_screen(Station& station);
// True when a command changed what the fixed parts show (the callsign, the
// text, highlight or border colour) since draw_main_screen drew them: a
// CALLSIGN= of a macro, or of a batch run handed over.
bool main_screen_outdated(Station& station);
void update_status(Station& station);
// Draws the clock of the status row, and nothing else; returns the
// microseconds until its next second, when it is to be drawn again. The
// status poll calls it while it waits on the line.
uint64_t update_clock(Station& station);
// The clients connected to the network port while it listens (--listen),
// -1 when it does not; set at start-up by the program.
extern Hook<int(Station&)> network_clients_hook;
void draw_big_digits(Station& station, int row, int column, int attribute, const char* text);
