#include "ui/macro_picker.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "state/state_reset.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "state/station.h"
#include "timekeeping/macros.h"

namespace {

constexpr int kMaxMacros = 256;
constexpr int kNameWidth = 8;
constexpr int kLeft = 66, kRight = 77, kTextColumn = 68;

// The names of the list, "%-8s" each, rebuilt on every use.
struct MacroName {
  char text[kNameWidth + 1];
};
MacroName g_entries[kMaxMacros];
int g_count = 0;
// The selection and the first row shown are kept from one use to the next.
ScrollList g_list;

void reset_macro_picker() {
  std::memset(g_entries, 0, sizeof g_entries);
  g_count = 0;
  g_list = ScrollList{};
}
state::StateReset registered(&reset_macro_picker);

void build_list() {
  g_count = 0;
  for (const std::string& name : macro_names()) {
    if (g_count == kMaxMacros) break;
    std::snprintf(g_entries[g_count].text, sizeof g_entries[g_count].text, "%-8s", name.c_str());
    ++g_count;
  }
}

const char* entry_text(Station&, int index) { return g_entries[index].text; }

void draw_list() {
  draw_box(station(), kListTop, kLeft, kListBottom, kRight);
  draw_scroll_list(station(), g_list, g_count, kLeft, kRight, kTextColumn, entry_text);
}

}  // namespace

void pick_macro() {
  build_list();
  if (g_count == 0) {
    beep(station(), 1);
    return;
  }
  if (g_list.selected > g_count - 1) g_list.selected = static_cast<int16_t>(g_count - 1);
  for (;;) {
    draw_list();
    KeyCode k = wait_for_key(station(), IdleWork::alarms_and_status);
    if (k == key::kEnter) {
      run_listed_macro(g_entries[g_list.selected].text);
      break;
    }
    if (k == key::kEsc) break;
    if (!scroll_list_key(g_list, g_count, k)) beep(station(), 1);
  }
  close_window(station(), kListTop, kLeft, kListBottom, kRight);
}
