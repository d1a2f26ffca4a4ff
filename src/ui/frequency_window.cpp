// F2: the frequency window.
#include <cstring>

#include "command/radio_commands.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "screen/editor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "ui/dialog_parts.h"
#include "ui/dialogs.h"
#include "state/station.h"

namespace {

constexpr int kTop = 20, kLeft = 29, kBottom = 22, kRight = 51;
constexpr int kFieldRow = 21, kFieldColumn = 41;
// MHz.kHz.tens of Hz: 9 characters as a rule, 8 with one MHz digit.
constexpr int kFieldLength = 9;
constexpr int kShortestEntry = 8;

}  // namespace

void enter_frequency(Station& station) {
  draw_box(station, kTop, kLeft, kBottom, kRight);
  put_string(station, 21, 31, station.settings.text_color, "Frequency");

  char buffer[kFieldLength + 1];
  set_text(buffer, station.radio.freq_text);
  dialog::set_num_lock(station, true);
  int typed = edit_field(station, buffer, kFieldLength, is_digit_or_point, kFieldRow, kFieldColumn);
  dialog::set_num_lock(station, false);

  // A short entry, or one of zeros only, names no frequency: a bell. Any
  // other goes to the radio as FREQ takes it, a typing error reported as
  // FREQ reports it.
  bool zero = std::strpbrk(buffer, "123456789") == nullptr;
  if (typed >= kShortestEntry && !zero) {
    set_frequency(station, parse_frequency(buffer));
  } else if (typed > 0) {
    beep(station, 1);
  }
  close_window(station, kTop, kLeft, kBottom, kRight);
}
