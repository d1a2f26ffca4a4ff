// The main screen: fixed frame and menu bar, and the live part (big-digit
// frequency and the status row).
#pragma once
#include <cstdint>

#include "state/hook.h"

void draw_title_bar(const char* screen_name);
void draw_main_screen();
void update_status();
// The clients connected to the network port while it listens (--listen),
// -1 when it does not; set at start-up by the program.
extern Hook<int()> network_clients_hook;
void draw_big_digits(int row, int column, int attribute, const char* text);
