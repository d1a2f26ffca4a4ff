// Frames and the window conventions shared by every dialog.
#pragma once
#include <cstdint>

#include "screen/keyboard.h"

class Station;

// The whole-screen layouts and the main screen's frequency and status boxes
// are framed in single line, every dialog and the other boxes in double line.
enum class FrameStyle { blank, single_line, double_line };
// A band one cell wide below and to the right of a frame, in 70h: blanks
// written there, or the cells there recoloured with their characters kept.
enum class Shadow { none, blanks, recoloured };
void draw_frame(Station& station, int top, int left, int bottom, int right, int attribute, FrameStyle style,
                Shadow shadow);
// A dialog's frame: double line in the border colour, no shadow.
void draw_box(Station& station, int top, int left, int bottom, int right);
// Compares a with b over the length of a, as unsigned bytes.
int compare_names(const char* a, const char* b);
// Blanks a window's rectangle, frame included, in the text colour.
void close_window(Station& station, int top, int left, int bottom, int right);

// A scrolling list: 19 rows inside a double frame from row 3 to row 23,
// entry i on row 4 + (i - first_visible). Both numbers are the list's own
// and, for the lists that keep them, live for the whole run.
struct ScrollList {
  int16_t selected = 0;
  int16_t first_visible = 0;
};

constexpr int kListTop = 3;
constexpr int kListBottom = 23;
constexpr int kListRows = 19;
constexpr int kListPage = 18;

// Moves the first visible entry only as far as needed to show the selection.
void scroll_into_view(ScrollList& list);
// Up, Down, PgUp, PgDn, Home and End move the selection within 0..count-1
// (no wrap, no bell at the ends) and return true; any other key returns
// false and changes nothing.
bool scroll_list_key(ScrollList& list, int count, KeyCode key);
// Scrolls the selection into view and draws the 19 rows: each entry's text
// (from `entry_text`) at text_column, and the cells between the frame's
// columns left and right recoloured, the selected entry in the highlight
// colour and the others in the text colour. Rows past the last entry are
// blanked in the text colour.
void draw_scroll_list(Station& station, ScrollList& list, int count, int left, int right, int text_column,
                      const char* (*entry_text)(Station& station, int index));
