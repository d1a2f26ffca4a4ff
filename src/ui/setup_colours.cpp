// The colours window: foreground and background of the text, highlight,
// frequency and border colours, each stepped by Enter.
#include <cstdio>

#include "command/interpreter.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/settings.h"
#include "ui/setup_windows.h"
#include "state/station.h"

namespace {

constexpr int kTop = 17, kLeft = 25, kBottom = 22, kRight = 55;
constexpr int kFirstRow = 18, kLabelColumn = 26, kNamesColumn = 35;
constexpr int kForegroundColumn = 35, kBackgroundColumn = 45, kNameWidth = 9;
// The names are shown in fixed attributes, readable whatever the colours.
constexpr int kNamesAttribute = 0x07, kSelectedAttribute = 0x70;
constexpr int kItemCount = 8;

// PC text attribute: foreground bits 0-3, background bits 4-6, blink bit 7.
constexpr uint16_t kForeground = 0x0F, kBackground = 0x70;

struct ColourRow {
  const char* label;
  uint16_t SettingsRecord::*colour;
};
const ColourRow kRows[] = {
    {" Text   ", &SettingsRecord::text_color},
    {" Hilite ", &SettingsRecord::hilite_color},
    {" Freq   ", &SettingsRecord::freq_color},
    {" Border ", &SettingsRecord::border_color},
};

void draw_colours(Station& station, int item) {
  for (int k = 0; k < 4; ++k) {
    uint16_t attribute = (station.settings.*kRows[k].colour) & 0xFF;
    put_string(station, kFirstRow + k, kLabelColumn, attribute, kRows[k].label);
    char names[40];
    std::snprintf(names, sizeof names, "%-9s %-9s ", color_names[attribute & kForeground], color_names[attribute >> 4]);
    put_string(station, kFirstRow + k, kNamesColumn, kNamesAttribute, names);
  }
  int column = item % 2 == 0 ? kForegroundColumn : kBackgroundColumn;
  set_attributes(station, kFirstRow + item / 2, column, kSelectedAttribute, kNameWidth);
}

// Foreground modulo 16, background modulo 8; either step clears the blink bit.
void step_colour(Station& station, int item) {
  uint16_t& colour = station.settings.*kRows[item / 2].colour;
  unsigned attribute = colour & 0xFF;
  unsigned foreground = attribute & kForeground;
  unsigned background = (attribute & kBackground) >> 4;
  if (item % 2 == 0) {
    foreground = (foreground + 1) % 16;
  } else {
    background = (background + 1) % 8;
  }
  colour = static_cast<uint16_t>(background << 4 | foreground);
  station.settings_changed = 1;
}

}  // namespace

void colours_window(Station& station) {
  // The frame is drawn once, in the border colour of this moment.
  draw_box(station, kTop, kLeft, kBottom, kRight);
  int item = 0;
  for (;;) {
    draw_colours(station, item);
    switch (wait_for_key(station, IdleWork::alarms)) {
      case key::kEnter: step_colour(station, item); break;
      case key::kUp:
        if (item >= 2) item -= 2;
        break;
      case key::kDown:
        if (item <= kItemCount - 3) item += 2;
        break;
      case key::kLeft:
        if (item > 0) --item;
        break;
      case key::kRight:
        if (item < kItemCount - 1) ++item;
        break;
      case key::kEsc: close_window(station, kTop, kLeft, kBottom, kRight); return;
      default: beep(station, 1); break;
    }
  }
}
