// The message bar: row 16, columns 23 to 58 of the main screen, over the
// status row, where the alarm banners and the error reports appear. The next
// status update rewrites the status items it covered.
#pragma once

class Station;

constexpr int kMessageBarRow = 16;
constexpr int kMessageBarColumn = 23;
constexpr int kMessageBarWidth = 36;

// Writes `text`, cut to the bar's 36 cells, centred in the bar (first column
// 23 + (36 - length) / 2) in the highlight colour, and sets the whole bar to
// the highlight colour.
void show_message(Station& station, const char* text);
// Fills the bar with blanks in the text colour.
void blank_message_bar(Station& station);
