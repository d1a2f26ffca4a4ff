// The radio model window: the 40 models of the catalogue as a scrolling
// list; Enter selects one through the RADIO command.
#include <cstdio>
#include <strings.h>

#include "command/interpreter.h"
#include "radio/reading.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "ui/setup_windows.h"
#include "state/station.h"

namespace {

constexpr int kTop = 3, kLeft = 10, kBottom = 23, kRight = 21;
constexpr int kNameColumn = 12;

// The list's first visible entry lives for the whole run; its selection is
// taken from the settings at every opening.
struct ModelList {
  ScrollList list;
  char text[16];  // the entry being drawn
};

const char* model_text(Station& station, int index) {
  char (&text)[16] = station.part<ModelList>().text;
  std::snprintf(text, sizeof text, "%-8s", radio_models[index].name);
  return text;
}

// The model the settings name, in any letter case. A name of no model (a
// settings file written by hand) opens the list on its first entry, and
// nothing is applied unless the operator presses Enter.
int model_in_use(Station& station) {
  for (int i = 0; i < kRadioModelCount; ++i) {
    if (strcasecmp(radio_models[i].name, station.settings.radio_name) == 0) return i;
  }
  return 0;
}

void select_model(Station& station, int index) {
  char command[32];
  std::snprintf(command, sizeof command, "RADIO=%s", radio_models[index].name);
  execute_command(station, command);
  // No VFO or memory indication of the previous radio until the next poll.
  show_channel(station, Channel{});
  // Enter is a change even when the model was already in use.
  station.settings_changed = 1;
}

}  // namespace

void radio_model_window(Station& station) {
  ScrollList& models = station.part<ModelList>().list;
  models.selected = static_cast<int16_t>(model_in_use(station));
  for (;;) {
    draw_box(station, kTop, kLeft, kBottom, kRight);
    draw_scroll_list(station, models, kRadioModelCount, kLeft, kRight, kNameColumn, model_text);
    KeyCode key = wait_for_key(station, IdleWork::alarms);
    if (scroll_list_key(models, kRadioModelCount, key)) continue;
    if (key == key::kEnter) {
      select_model(station, models.selected);
      break;
    }
    if (key == key::kEsc) break;
    beep(station, 1);
  }
  close_window(station, kTop, kLeft, kBottom, kRight);
}
