/*
 * Centres a message in one of two stretches of the status row, looked up by BarPart, and colours
 * or blanks that stretch through the screen's cell functions.
 */
#include "screen/message_bar.h"

#include <cstring>

#include "screen/screen.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

struct Place {
  int column, width;
  bool over_blanks;  // the cells around the text are blanked first
};
// The status row's channel column: the mode ends at column 35, and 36
// stays blank between them.
constexpr int kBesideModeColumn = 37;
// One past the last column: 23 + 36 = 59, which leaves the part beside the mode 59 - 37 = 22
// cells.
constexpr int kBarEnd = kMessageBarColumn + kMessageBarWidth;
// By BarPart.
constexpr Place kPlaces[] = {
    {kMessageBarColumn, kMessageBarWidth, false},
    {kBesideModeColumn, kBarEnd - kBesideModeColumn, true},
};
const Place& place_of(BarPart part) { return kPlaces[static_cast<int>(part)]; }

}  // namespace

void show_message(Station& station, const char* text, BarPart part) {
  const Place& place = place_of(part);
  if (place.over_blanks) blank_message_bar(station, part);
  int length = static_cast<int>(strnlen(text, static_cast<size_t>(place.width)));
  char shown[kMessageBarWidth + 1];
  std::memcpy(shown, text, static_cast<size_t>(length));
  shown[length] = '\0';
  // Ten characters beside the mode start at column 37 + (22 - 10) / 2 = 43; an odd cell left over
  // falls on the right.
  put_string(station, kMessageBarRow, place.column + (place.width - length) / 2, station.settings.hilite_color, shown);
  // put_string coloured only the text's own cells; this reaches the rest of the part.
  set_attributes(station, kMessageBarRow, place.column, station.settings.hilite_color, place.width);
}

void blank_message_bar(Station& station, BarPart part) {
  const Place& place = place_of(part);
  fill_cells(station, kMessageBarRow, place.column, station.settings.text_color, ' ', place.width);
}

void blank_message_bar(Station& station) { blank_message_bar(station, BarPart::whole); }
