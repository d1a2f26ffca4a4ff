// F5: the memory channel window.
#include <cstdio>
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

constexpr int kTop = 20, kLeft = 35, kBottom = 22, kRight = 45;
constexpr int kFieldRow = 21, kFieldColumn = 42;
constexpr int kFieldLength = 2;
// Room for any channel number the channel text can show, as "%d" writes it;
// the editor itself keeps to the field's 2 characters.
constexpr int kBufferSize = 12;

// The channel the channel text shows ("MEMO 12" gives 12), or empty.
void prefill(Station& station, char (&buffer)[kBufferSize]) {
  buffer[0] = '\0';
  const char* memo = std::strstr(station.radio.channel_text, "MEMO");
  int channel;
  if (memo != nullptr && std::sscanf(memo + 4, "%d", &channel) == 1) {
    std::snprintf(buffer, sizeof buffer, "%d", channel);
  }
}

}  // namespace

void enter_memory(Station& station) {
  draw_box(station, kTop, kLeft, kBottom, kRight);
  put_string(station, 21, 37, station.settings.text_color, "MEMO");

  char buffer[kBufferSize];
  prefill(station, buffer);
  dialog::set_num_lock(station, true);
  int typed = edit_field(station, buffer, kFieldLength, is_digit, kFieldRow, kFieldColumn);
  dialog::set_num_lock(station, false);

  if (typed > 0) {
    select_memory(station, parse_memory_channel(buffer));
    // The channel text the command wrote must outlive the frequency change
    // that selecting the channel brings.
    station.radio.channel_hold = 1;
  }
  close_window(station, kTop, kLeft, kBottom, kRight);
}
