// F2: the frequency window.
#include <cstdio>

#include "command/interpreter.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "screen/editor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "ui/dialog_parts.h"
#include "ui/dialogs.h"

namespace {

constexpr int kTop = 20, kLeft = 29, kBottom = 22, kRight = 51;
constexpr int kFieldRow = 21, kFieldColumn = 41;
// MHz.kHz.tens of Hz: 9 characters as a rule, 8 with one MHz digit.
constexpr int kFieldLength = 9;
constexpr int kShortestEntry = 8;

}  // namespace

void enter_frequency() {
  draw_box(kTop, kLeft, kBottom, kRight);
  put_string(21, 31, settings.text_color, "Frequency");

  char buffer[kFieldLength + 1];
  set_text(buffer, radio_state.freq_text);
  dialog::set_num_lock(true);
  int typed = edit_field(buffer, kFieldLength, is_digit_or_point, kFieldRow, kFieldColumn);
  dialog::set_num_lock(false);

  // The digits of each group are the nibbles of its number; a group that
  // does not read leaves its number, and those after it, as they were.
  unsigned fields[3];
  int read = std::sscanf(buffer, "%3x.%3x.%2x", &fields[0], &fields[1], &fields[2]);
  if (read >= 1) radio_state.freq_mhz = static_cast<uint16_t>(fields[0]);
  if (read >= 2) radio_state.freq_khz = static_cast<uint16_t>(fields[1]);
  if (read >= 3) radio_state.freq_hz = static_cast<uint16_t>(fields[2]);

  bool all_zero = radio_state.freq_mhz == 0 && radio_state.freq_khz == 0 && radio_state.freq_hz == 0;
  if (typed >= kShortestEntry && !all_zero) {
    char command[5 + kFieldLength + 1];
    std::snprintf(command, sizeof command, "FREQ=%s", buffer);
    execute_command(command);
  } else if (typed > 0) {
    beep(1);
  }
  close_window(kTop, kLeft, kBottom, kRight);
}
