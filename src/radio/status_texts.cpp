/*
 * Blanks the channel text once the shown frequency changes, unless a hold is set or the text names
 * a VFO.
 */
#include "radio/status_texts.h"
#include "state/station.h"

#include <cstring>

#include "radio/reading.h"

bool channel_shows_vfo(Station& station) {
  const char* text = station.radio.channel_text;
  size_t n = strnlen(text, sizeof station.radio.channel_text);
  // In this form a text under three characters ends the loop at once; n - 3 would wrap.
  for (size_t i = 0; i + 3 <= n; ++i) {
    if (std::memcmp(text + i, "VFO", 3) == 0) return true;
  }
  return false;
}

void follow_frequency_text(Station& station, const char* text, ShownFrequency& last) {
  if (std::strncmp(text, last, sizeof last - 1) != 0) {
    std::strncpy(last, text, sizeof last - 1);
    if (station.radio.channel_hold == 0 && !channel_shows_vfo(station)) blank_channel(station);
  }
  // A hold lasts for one call, whether or not the frequency changed.
  station.radio.channel_hold = 0;
}
