// The callsign window: one field, the station's callsign, stored in upper case.
#include <cctype>
#include <cstdio>

#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "ui/setup_windows.h"
#include "state/station.h"

namespace {

// Shows the stored callsign in a small box and lets Enter edit it in place. The loop redraws from
// the settings before each key, so the screen shows a new callsign, or the old one after an
// abandoned edit, with no extra step. An accepted edit also raises settings_changed, without which
// the setup menu leaves the settings file unwritten on exit.
constexpr int kTop = 4, kLeft = 29, kBottom = 7, kRight = 51;
constexpr int kRow = 5, kLabelColumn = 30, kFieldColumn = 44;
constexpr int kLineWidth = 21, kValueWidth = 7, kCallsignLength = 6;

// The callsign as its field shows it.
void callsign_text(Station& station, char (&text)[16]) {
  std::snprintf(text, sizeof text, "%-6s", station.settings.callsign);
  fit_field(text, kCallsignLength);
}

void draw_callsign(Station& station) {
  draw_box(station, kTop, kLeft, kBottom, kRight);
  put_string(station, kRow, kLabelColumn, station.settings.text_color, " ARS Callsign ");
  char field[16], text[sizeof field + 1];
  callsign_text(station, field);
  std::snprintf(text, sizeof text, "%s ", field);
  setup::put_clipped(station, kRow, kFieldColumn, station.settings.text_color, text, kValueWidth);
  // The callsign line is the only one, always selected.
  set_attributes(station, kRow, kLabelColumn, station.settings.hilite_color, kLineWidth);
}

void edit_callsign(Station& station) {
  // The bar comes off while the field is edited; the next draw_callsign puts it back.
  set_attributes(station, kRow, kLabelColumn, station.settings.text_color, kLineWidth);
  char buffer[16];
  callsign_text(station, buffer);
  // A result of zero or less leaves both the callsign and settings_changed as they were.
  if (edit_field(station, buffer, kCallsignLength, is_alphanumeric, kRow, kFieldColumn) <= 0) return;
  set_text(station.settings.callsign, buffer);
  // The cast to unsigned char matters: toupper is undefined for negative char values.
  for (char* p = station.settings.callsign; *p != '\0'; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  station.settings_changed = 1;
}

}  // namespace

void callsign_window(Station& station) {
  for (;;) {
    draw_callsign(station);
    switch (wait_for_key(station, IdleWork::alarms)) {
      case key::kEnter: edit_callsign(station); break;
      case key::kUp:
      case key::kDown: break;
      case key::kEsc: close_window(station, kTop, kLeft, kBottom, kRight); return;
      default: beep(station, 1); break;
    }
  }
}
