// The main screen: fixed frame and menu bar, and the live part (big-digit
// frequency and the status row).
#pragma once
#include <cstdint>

void draw_title_bar(const char* screen_name);
void draw_main_screen();
void update_status();
void draw_big_digits(int row, int column, int attribute, const char* text);
