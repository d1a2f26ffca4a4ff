// F3: the mode picker.
#include <cstring>

#include "command/radio_commands.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/modes.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "ui/dialog_parts.h"
#include "ui/dialogs.h"
#include "state/station.h"

namespace {

constexpr int kTop = 10, kLeft = 7, kBottom = 16, kRight = 13;
constexpr int kFirstRow = 11, kNameColumn = 9;
// The selection bar covers the interior of the box.
constexpr int kBarColumn = 8, kBarWidth = 5;
constexpr int kNone = -1;

// The first entry whose name begins the mode text (the radio may add a
// letter, as LSBN for narrow LSB).
int preselect(Station& station) {
  for (int i = 0; i < kModeCount; ++i) {
    const char* name = mode_table[i].name;
    if (std::strncmp(station.radio.mode_text, name, std::strlen(name)) == 0) return i;
  }
  return kNone;
}

void draw_list(Station& station, int selected) {
  draw_box(station, kTop, kLeft, kBottom, kRight);
  for (int i = 0; i < kModeCount; ++i) {
    put_string(station, kFirstRow + i, kNameColumn, station.settings.text_color, mode_table[i].name);
    set_attributes(station, kFirstRow + i, kBarColumn, i == selected ? station.settings.hilite_color : station.settings.text_color, kBarWidth);
  }
}

// Up and Down stop at the ends; with nothing selected both take the last.
int moved(int selected, int by) {
  if (selected == kNone) return kModeCount - 1;
  int next = selected + by;
  if (next < 0) return 0;
  if (next > kModeCount - 1) return kModeCount - 1;
  return next;
}

}  // namespace

void pick_mode(Station& station) {
  int selected = preselect(station);
  for (;;) {
    draw_list(station, selected);
    KeyCode k = wait_for_key(station, IdleWork::alarms_and_status);
    if (k == key::kEnter) {
      // Enter with nothing selected closes without a command.
      if (selected != kNone) {
        dialog::announce(station, mode_table[selected].name);
        set_mode(station, static_cast<Mode>(selected));
      }
      break;
    }
    if (k == key::kEsc) break;
    if (k == key::kUp) {
      selected = moved(selected, -1);
    } else if (k == key::kDown) {
      selected = moved(selected, +1);
    } else {
      beep(station, 1);
    }
  }
  close_window(station, kTop, kLeft, kBottom, kRight);
}
