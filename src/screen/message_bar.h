// The message bar: row 16, columns 23 to 58 of the main screen, over the
// status row, where the alarm banners and the error reports appear. The next
// status update rewrites the status items it covered.
#pragma once

class Station;

constexpr int kMessageBarRow = 16;
constexpr int kMessageBarColumn = 23;
constexpr int kMessageBarWidth = 36;

// Where on the bar a message stands: the whole bar, or its part right of
// the status row's mode (columns 32 to 35), columns 37 to 58, which leaves
// the mode in view.
enum class BarPart { whole, beside_mode };

// Writes `text`, cut to the part's cells, centred in them (on the whole
// bar, first column 23 + (36 - length) / 2) in the highlight colour, and
// sets the whole part to the highlight colour. The whole bar keeps the
// characters around the text; the part beside the mode shows blanks there.
void show_message(Station& station, const char* text, BarPart part = BarPart::whole);
// Fills the part (the whole bar unless told) with blanks in the text colour.
void blank_message_bar(Station& station);
void blank_message_bar(Station& station, BarPart part);
