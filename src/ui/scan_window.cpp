// F7: the scan window. The radio scans until ESC or F7; meanwhile the
// display follows it.
#include "command/radio_commands.h"
#include "state/settings.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "state/station.h"

namespace {
constexpr int kTop = 20, kLeft = 37, kBottom = 22, kRight = 44;
// The area blanked on closing starts one column left of the box.
constexpr int kClearLeft = 36;
}  // namespace

void scan_window(Station& station) {
  // A radio without a scan has nothing to follow: the error is all.
  if (!set_scan(station, true)) return;
  draw_box(station, kTop, kLeft, kBottom, kRight);
  put_string(station, 21, 39, station.settings.text_color, "SCAN");
  // The display follows the scanning radio; every key but ESC and F7 is
  // ignored.
  for (;;) {
    KeyCode k = wait_for_key(station, IdleWork::alarms_poll_and_status);
    if (k == key::kEsc || k == key::kF7) break;
  }
  set_scan(station, false);
  close_window(station, kTop, kClearLeft, kBottom, kRight);
}
