#include "ui/setup.h"

#include <cstring>

#include "command/interpreter.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/settings.h"
#include "ui/main_screen.h"
#include "ui/setup_windows.h"
#include "state/station.h"

namespace {

constexpr int kScreenCells = 80 * 25;
constexpr int kItemRow = 10, kItemColumn = 33;
constexpr int kKeyLineRow = 25;
constexpr int kMessageMs = 3000;

// B3h the single vertical line, 18h and 19h the arrows, 11h C4h D9h the
// Enter key.
constexpr char kKeyLine[] =
    " F1 Help \xB3    Use cursor keys \x18\x19 and Enter \x11\xC4\xD9 to select item.    \xB3 ESC to exit ";
static_assert(sizeof kKeyLine - 1 == 80);

struct MenuItem {
  const char* text;
  void (*open)(Station& station);
};

// clang-format off
const MenuItem kItems[] = {
    {" ARS Callsign  ", callsign_window},   {" Radio Model   ", radio_model_window},
    {" Serial Port   ", serial_port_window}, {" Time & Alarms ", time_alarms_window},
    {" Screen Colors ", colours_window},
};
// clang-format on
constexpr int kItemCount = sizeof kItems / sizeof kItems[0];
constexpr int kColoursItem = 4;

void blank_screen(Station& station) { fill_cells(station, 1, 1, station.settings.text_color, ' ', kScreenCells); }

}  // namespace

void draw_setup_menu(Station& station, int selection) {
  draw_frame(station, 2, 1, 24, 80, station.settings.border_color, FrameStyle::single_line, Shadow::none);
  draw_title_bar(station, "SETUP MENU");
  put_string(station, kKeyLineRow, 1, station.settings.hilite_color, kKeyLine);
  draw_box(station, 9, 32, 15, 48);
  for (int i = 0; i < kItemCount; ++i) {
    put_string(station, kItemRow + i, kItemColumn, i == selection ? station.settings.hilite_color : station.settings.text_color, kItems[i].text);
  }
}

void run_setup_menu(Station& station) {
  setup_active(station) = 1;
  blank_screen(station);
  int selection = 0;
  for (bool open = true; open;) {
    draw_setup_menu(station, selection);
    KeyCode key = wait_for_key(station, IdleWork::alarms);
    switch (key) {
      case key::kEnter:
        kItems[selection].open(station);
        // The colours may just have changed: the whole screen goes to the new text colour.
        if (selection == kColoursItem) blank_screen(station);
        break;
      case key::kEsc: open = false; break;
      case key::kF1: show_help_screen(station, setup_help_first_page, setup_help_second_page, false); break;
      case key::kUp:
        if (selection > 0) --selection;
        break;
      case key::kDown:
        if (selection < kItemCount - 1) ++selection;
        break;
      default: beep(station, 1); break;
    }
  }
  // Nothing changed in a setup window this run: the file is not touched.
  bool saved = station.settings_changed == 0 || save_settings(station);
  blank_screen(station);
  draw_main_screen(station);
  setup_active(station) = 0;
  // A save that failed is not silent: one bell and the message over the
  // status row for a few seconds, on the main screen drawn again.
  if (!saved) flash_message(station, kCantSaveMessage, kMessageMs);
}

namespace setup {

void put_clipped(Station& station, int row, int column, int attribute, const char* text, int width) {
  char shown[81];
  int length = static_cast<int>(strnlen(text, static_cast<size_t>(width < 80 ? width : 80)));
  std::memcpy(shown, text, static_cast<size_t>(length));
  shown[length] = '\0';
  put_string(station, row, column, attribute, shown);
}

const char* on_off(uint16_t flag) { return flag != 0 ? "ON " : "OFF"; }

}  // namespace setup
