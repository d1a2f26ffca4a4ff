/*
 * Holds the mode codes of the radio families and finds a Mode by name; the row index is cast to
 * Mode, so the rows must keep the enum's order.
 */
#include "radio/modes.h"

#include <cstring>
#include <strings.h>

const ModeEntry mode_table[kModeCount] = {
    {"AM", 0x02, '5', 0x04, 0x04, 0x04, 'M'},  {"FM", 0x05, '4', 0x06, 0x05, 0x06, 'L'},
    {"CW", 0x03, '3', 0x02, 0x02, 0x03, 'P'},  {"LSB", 0x00, '1', 0x00, 0x00, 0x00, 'N'},
    {"USB", 0x01, '2', 0x01, 0x01, 0x01, 'O'},
};
static_assert(static_cast<int>(Mode::usb) == kModeCount - 1, "one row of the mode table per Mode");

std::optional<Mode> find_mode(const char* text) {
  for (int i = 0; i < kModeCount; ++i) {
    // Compares over the name's length only: "usbn" finds USB, "us" finds nothing.
    if (strncasecmp(text, mode_table[i].name, std::strlen(mode_table[i].name)) == 0) return static_cast<Mode>(i);
  }
  return std::nullopt;
}
