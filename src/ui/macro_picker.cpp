#include "ui/macro_picker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "state/radio_state.h"
#include "state/settings.h"
#include "state/state_reset.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "timekeeping/alarms.h"
#include "timekeeping/macros.h"
#include "timekeeping/morse.h"

namespace {

constexpr int kMaxMacros = 256;
constexpr int kNameWidth = 8;
constexpr int kLeft = 66, kRight = 77, kTextColumn = 68;
constexpr const char* kPattern = "*.tvx";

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

// The characters a DOS file name may hold besides letters and digits.
constexpr const char* kDosNameMarks = "!#$%&'()-@^_`{}~";

bool dos_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(kDosNameMarks, c) != nullptr);
}

// DOS finds short names only, and reports them in capitals: 1 to 8
// characters that a DOS name can hold (no blank, '+', point, control or
// non-ASCII character among them), then the extension.
bool short_name(const std::string& name, size_t& base) {
  base = name.find('.');
  if (base < 1 || base > kNameWidth || name.find('.', base + 1) != std::string::npos) return false;
  return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(base), dos_name_character);
}

void build_list() {
  g_count = 0;
  for (const std::string& name : pc::machine().dos().find_files(kPattern)) {
    if (g_count == kMaxMacros) break;
    size_t base = 0;
    if (!short_name(name, base)) continue;
    char upper[kNameWidth + 1] = {};
    for (size_t i = 0; i < base; ++i) {
      char c = name[i];
      upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::snprintf(g_entries[g_count].text, sizeof g_entries[g_count].text, "%-8s", upper);
    ++g_count;
  }
  std::sort(g_entries, g_entries + g_count,
            [](const MacroName& a, const MacroName& b) { return compare_names(a.text, b.text) < 0; });
  // Names that differ only in letter case are one DOS name: listed once.
  g_count = static_cast<int>(
      std::unique(g_entries, g_entries + g_count,
                  [](const MacroName& a, const MacroName& b) { return compare_names(a.text, b.text) == 0; }) -
      g_entries);
}

const char* entry_text(int index) { return g_entries[index].text; }

void draw_list() {
  draw_box(kListTop, kLeft, kListBottom, kRight);
  draw_scroll_list(g_list, g_count, kLeft, kRight, kTextColumn, entry_text);
}

void run_selected() {
  const char* entry = g_entries[g_list.selected].text;
  if (settings.morse_feedback != 0) announce_morse(entry, kMorseSpeed);
  char file_name[kNameWidth + 4 + 1];
  std::snprintf(file_name, sizeof file_name, "%.*s.tvx", static_cast<int>(std::strcspn(entry, " ")), entry);
  run_macro_file(file_name);
  if (radio_state.program_ran) {
    // An EXEC left the screen as it is: the channel text stays.
    radio_state.program_ran = 0;
  } else if (radio_state.radio_changed) {
    set_text(radio_state.channel_text, "        ");
    radio_state.radio_changed = 0;
  } else {
    set_text(radio_state.channel_text, entry);
  }
  radio_state.channel_hold = 1;
}

}  // namespace

void pick_macro() {
  build_list();
  if (g_count == 0) {
    beep(1);
    return;
  }
  if (g_list.selected > g_count - 1) g_list.selected = static_cast<int16_t>(g_count - 1);
  for (;;) {
    draw_list();
    KeyCode k = wait_for_key(IdleWork::alarms_and_status);
    if (k == key::kEnter) {
      run_selected();
      break;
    }
    if (k == key::kEsc) break;
    if (!scroll_list_key(g_list, g_count, k)) beep(1);
  }
  close_window(kListTop, kLeft, kListBottom, kRight);
}
