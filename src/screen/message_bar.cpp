#include "screen/message_bar.h"

#include <cstring>

#include "screen/screen.h"
#include "state/settings.h"
#include "state/station.h"

void show_message(Station& station, const char* text) {
  int length = static_cast<int>(strnlen(text, kMessageBarWidth));
  char shown[kMessageBarWidth + 1];
  std::memcpy(shown, text, static_cast<size_t>(length));
  shown[length] = '\0';
  put_string(station, kMessageBarRow, kMessageBarColumn + (kMessageBarWidth - length) / 2,
             station.settings.hilite_color, shown);
  set_attributes(station, kMessageBarRow, kMessageBarColumn, station.settings.hilite_color, kMessageBarWidth);
}

void blank_message_bar(Station& station) {
  fill_cells(station, kMessageBarRow, kMessageBarColumn, station.settings.text_color, ' ', kMessageBarWidth);
}
