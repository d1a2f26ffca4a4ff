// The time and alarms window: the time zone label, the hour offset of the
// station time and the three on/off options.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "ui/setup_windows.h"
#include "state/station.h"

namespace {

// Draws five option rows from the settings, moves a bar over them and lets Enter act on the
// selected one: the zone and the offset open a field, the others flip at once. Changes go straight
// into the settings and raise settings_changed, which the setup menu checks on exit before saving,
// so ESC here closes the window without undoing anything. The loop redraws before each key, which
// also restores the bar that an edit removes.
constexpr int kTop = 9, kLeft = 56, kBottom = 15, kRight = 74;
constexpr int kFirstRow = 10, kTextColumn = 57, kRowWidth = 17;
constexpr int kFieldColumn = 70, kFieldLength = 3;
constexpr int kLowestOffset = -12, kHighestOffset = 11;

// The values double as row offsets from kFirstRow, and the options from kIdTimer on must keep the
// order of kFlags and kFlagLabels.
enum Item { kZone, kOffset, kIdTimer, kWwvReport, kMorseCode, kItemCount };

// The three on/off options, in their rows' order.
uint16_t SettingsRecord::* const kFlags[] = {&SettingsRecord::id_timer, &SettingsRecord::wwv_report,
                                             &SettingsRecord::morse_feedback};
// Each label is 13 characters, so what follows starts at column 57 + 13 = 70, the field column.
const char* const kFlagLabels[] = {" I.D. Timer  ", " WWV Report  ", " Morse Code  "};

// The zone label (padded as `format` says) and the offset as their fields
// show them.
void zone_text(Station& station, char (&text)[16], const char* format) {
  std::snprintf(text, sizeof text, format, station.settings.zone_name);
  fit_field(text, kFieldLength);
}
void offset_text(Station& station, char (&text)[16]) {
  // The sign is always written and the number is left-aligned: 5 gives "+5 ", 0 gives "+0 " and
  // -12 fills the field.
  std::snprintf(text, sizeof text, "%+-3d", station.settings.hour_offset);
  fit_field(text, kFieldLength);
}

void draw_items(Station& station, int selected) {
  draw_box(station, kTop, kLeft, kBottom, kRight);
  char field[16], text[40];
  // Left-aligned here but right-aligned in edit_zone: a two-letter label has its blank after it in
  // the list and before it in the field.
  zone_text(station, field, "%-3s");
  std::snprintf(text, sizeof text, "%s%s ", " Time Zone   ", field);
  setup::put_clipped(station, kFirstRow + kZone, kTextColumn, station.settings.text_color, text, kRowWidth);
  offset_text(station, field);
  std::snprintf(text, sizeof text, "%s%s ", " Time Offset ", field);
  setup::put_clipped(station, kFirstRow + kOffset, kTextColumn, station.settings.text_color, text, kRowWidth);
  for (int i = 0; i < 3; ++i) {
    std::snprintf(text, sizeof text, "%s%s ", kFlagLabels[i], setup::on_off(station.settings.*kFlags[i]));
    put_string(station, kFirstRow + kIdTimer + i, kTextColumn, station.settings.text_color, text);
  }
  // The bar is laid on last, because writing the rows sets them all to the text colour.
  for (int i = 0; i < kItemCount; ++i) {
    set_attributes(station, kFirstRow + i, kTextColumn, i == selected ? station.settings.hilite_color : station.settings.text_color, kRowWidth);
  }
}

void edit_zone(Station& station) {
  set_attributes(station, kFirstRow + kZone, kTextColumn, station.settings.text_color, kRowWidth);
  char buffer[16];
  zone_text(station, buffer, "%3s");
  if (edit_field(station, buffer, kFieldLength, is_letter, kFirstRow + kZone, kFieldColumn) <= 0) return;
  for (char* p = buffer; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  set_text(station.settings.zone_name, buffer);
  station.settings_changed = 1;
}

// Read as the standard decimal conversion does: an optional sign, then the
// digits up to the first other character (+5 and 5- are 5; a lone sign is 0).
void edit_offset(Station& station) {
  set_attributes(station, kFirstRow + kOffset, kTextColumn, station.settings.text_color, kRowWidth);
  char buffer[16];
  offset_text(station, buffer);
  if (edit_field(station, buffer, kFieldLength, is_digit_or_sign, kFirstRow + kOffset, kFieldColumn) <= 0) return;
  long offset = std::strtol(buffer, nullptr, 10);
  // The check runs on the long, before the narrowing to int16_t. Typing 12 rings the bell and
  // keeps the old offset, while -12 is accepted.
  if (offset < kLowestOffset || offset > kHighestOffset) {
    beep(station, 1);
    return;
  }
  station.settings.hour_offset = static_cast<int16_t>(offset);
  station.settings_changed = 1;
}

void toggle(Station& station, uint16_t& flag) {
  // Any nonzero value counts as on, so a stored 2 becomes 0 and then 1.
  flag = flag == 0 ? 1 : 0;
  station.settings_changed = 1;
}

}  // namespace

void time_alarms_window(Station& station) {
  int selected = kZone;
  for (;;) {
    draw_items(station, selected);
    switch (wait_for_key(station, IdleWork::alarms)) {
      case key::kUp:
        if (selected > 0) --selected;
        break;
      case key::kDown:
        if (selected < kItemCount - 1) ++selected;
        break;
      case key::kEnter:
        if (selected == kZone) {
          edit_zone(station);
        } else if (selected == kOffset) {
          edit_offset(station);
        } else {
          // Subtracting kIdTimer turns the row into a kFlags index: kWwvReport is 3 - 2 = 1, the
          // wwv_report flag.
          toggle(station, station.settings.*kFlags[selected - kIdTimer]);
        }
        break;
      case key::kEsc: close_window(station, kTop, kLeft, kBottom, kRight); return;
      default: beep(station, 1); break;
    }
  }
}
