/*
 * Lists the macro names in a scrolling window and runs the one chosen. pick_macro rebuilds the
 * names on every call, then draws, waits for a key and acts on it until Enter or ESC. Names and
 * selection live in the station's MacroList part, where entry_text finds them while the list is
 * drawn.
 */
#include "ui/macro_picker.h"

#include <cstdio>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/station.h"
#include "timekeeping/macros.h"
#include "state/station.h"

namespace {

constexpr int kMaxMacros = 256;
constexpr int kNameWidth = 8;
constexpr int kLeft = 66, kRight = 77, kTextColumn = 68;

// The names of the list, "%-8s" each, rebuilt on every use.
struct MacroName {
  char text[kNameWidth + 1];
};
struct MacroList {
  MacroName entries[kMaxMacros];
  int count = 0;
  // The selection and the first row shown are kept from one use to the next.
  ScrollList list;
};

void build_list(Station& station, MacroList& macros) {
  macros.count = 0;
  for (const std::string& name : macro_names(station)) {
    if (macros.count == kMaxMacros) break;
    // A name of two letters gets six blanks after it, and one of ten loses its last two.
    // run_listed_macro receives this padded text.
    std::snprintf(macros.entries[macros.count].text, sizeof macros.entries[macros.count].text, "%-8s", name.c_str());
    ++macros.count;
  }
}

const char* entry_text(Station& station, int index) { return station.part<MacroList>().entries[index].text; }

void draw_list(Station& station, MacroList& macros) {
  draw_box(station, kListTop, kLeft, kListBottom, kRight);
  draw_scroll_list(station, macros.list, macros.count, kLeft, kRight, kTextColumn, entry_text);
}

}  // namespace

void pick_macro(Station& station) {
  MacroList& macros = station.part<MacroList>();
  build_list(station, macros);
  if (macros.count == 0) {
    beep(station, 1);
    return;
  }
  // The list may be shorter than at the last use: selection 9 with 4 names left becomes 3.
  if (macros.list.selected > macros.count - 1) macros.list.selected = static_cast<int16_t>(macros.count - 1);
  for (;;) {
    draw_list(station, macros);
    KeyCode k = wait_for_key(station, IdleWork::alarms_and_status);
    if (k == key::kEnter) {
      run_listed_macro(station, macros.entries[macros.list.selected].text);
      break;
    }
    if (k == key::kEsc) break;
    if (!scroll_list_key(macros.list, macros.count, k)) beep(station, 1);
  }
  close_window(station, kListTop, kLeft, kListBottom, kRight);
}
