#include "ui/main_screen.h"

// Placeholder until the main screen lands.
void draw_title_bar(const char*) {}
void draw_main_screen() {}
void update_status() {}
void draw_big_digits(int, int, int, const char*) {}

uint16_t main_screen_open = 0;
