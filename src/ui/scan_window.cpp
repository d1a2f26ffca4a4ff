// F7: the scan window. The radio scans until ESC or F7; meanwhile the
// display follows it.
#include "command/interpreter.h"
#include "state/settings.h"
#include "radio/radio.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "timekeeping/alarms.h"
#include "ui/dialog_parts.h"
#include "ui/dialogs.h"
#include "ui/main_screen.h"

namespace {
constexpr int kTop = 20, kLeft = 37, kBottom = 22, kRight = 44;
// The area blanked on closing starts one column left of the box.
constexpr int kClearLeft = 36;
}  // namespace

void scan_window() {
  char start[] = "SCAN=ON";
  execute_command(start);
  dialog::draw_box(kTop, kLeft, kBottom, kRight);
  put_string(21, 39, settings.text_color, "SCAN");
  for (;;) {
    while (!key_waiting()) {
      check_alarms();
      poll_radio_status();
      update_status();
    }
    KeyCode k = read_key();
    if (k == key::kEsc || k == key::kF7) break;
  }
  char stop[] = "SCAN=OFF";
  execute_command(stop);
  close_window(kTop, kClearLeft, kBottom, kRight);
}
