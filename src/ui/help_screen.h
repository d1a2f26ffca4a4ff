// A help screen: two pages of text lines over the whole display, shown until
// ESC. The main screen's F1 and the setup menu each have their own pair.
#pragma once
#include <cstdint>

class Station;

// One line of a page at its row and column, in the PC character set. A
// page is a list of them ended by a line whose row is 0.
struct HelpLine {
  uint8_t row;
  uint8_t column;
  const char* text;
};

// Shows `first`, turns to the other page on every key but ESC, and on ESC
// clears the screen and, with `redraw_main`, draws the main screen again.
// Blocks on the keyboard: nothing else runs while a page is shown.
void show_help_screen(Station& station, const HelpLine* first, const HelpLine* second, bool redraw_main);

extern const HelpLine main_help_first_page[];
extern const HelpLine main_help_second_page[];
