// Screen primitives: cells of the 80x25 text screen, rows and columns
// counted from 1, a cell word holding the character in the low byte and the
// PC text attribute in the high byte.
#pragma once
#include <cstdint>

class Station;

void put_cell(Station& station, int row, int column, int attribute, int character);
void put_string(Station& station, int row, int column, int attribute, const char* text);
// Makes `text` (room for width + 1) fit a field of `width` cells: where it
// is longer it becomes `width` asterisks, so that a value too wide for its
// field (written into tovril.cfg by hand) never shows cut down to another,
// valid-looking value.
void fit_field(char* text, int width);
void fill_cells(Station& station, int row, int column, int attribute, int character, int count);
void set_attributes(Station& station, int row, int column, int attribute, int count);
uint16_t get_cell(Station& station, int row, int column);

// The whole screen, every cell and the cursor, kept while another program
// has the terminal and put back as it was.
struct ScreenCopy {
  uint16_t cells[25 * 80];
  uint16_t cursor;
};
void copy_screen(Station& station, ScreenCopy& copy);
void restore_screen(Station& station, const ScreenCopy& copy);

int get_video_mode(Station& station);
void set_cursor(Station& station, int row, int column);  // row 0, column 0 hides the cursor
uint16_t get_cursor(Station& station);                   // row in the high byte, column in the low
void beep(Station& station, int count);

// The video segment in use: 0 until known, then B000h (mode 7) or B800h.
uint16_t video_segment(Station& station);
