#include "screen/editor.h"

#include "screen/keyboard.h"
#include "screen/screen.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

struct EditorPart {
  uint16_t setup_active = 0;
};

bool in_range(int16_t c, int low, int high) { return c >= low && c <= high; }

// The Morse echo belongs to the operating screens; inside the setup menu
// the editor is silent.
bool morse_echo(Station& station) { return setup_active(station) == 0 && station.settings.morse_feedback != 0; }

// Shows the buffer in the field: `length` cells cleared, then at most
// `length` characters of the text.
void draw_field(Station& station, const char* buffer, int length, int attribute, int row, int column) {
  fill_cells(station, row, column, attribute, ' ', length);
  for (int i = 0; i < length && buffer[i] != '\0'; ++i)
    put_cell(station, row, column + i, attribute, static_cast<unsigned char>(buffer[i]));
}

}  // namespace

uint16_t& setup_active(Station& station) { return station.part<EditorPart>().setup_active; }

bool is_alphanumeric(int16_t c) { return in_range(c, '0', '9') || in_range(c, 'A', 'Z') || in_range(c, 'a', 'z'); }
bool is_letter(int16_t c) { return in_range(c, 'A', 'Z') || in_range(c, 'a', 'z'); }
bool is_digit(int16_t c) { return in_range(c, '0', '9'); }
bool is_digit_or_point(int16_t c) { return in_range(c, '0', '9') || c == '.'; }
bool is_digit_or_sign(int16_t c) { return in_range(c, '0', '9') || c == '+' || c == '-'; }
bool is_hex_digit(int16_t c) { return in_range(c, '0', '9') || in_range(c, 'A', 'F') || in_range(c, 'a', 'f'); }

int edit_field(Station& station, char* buffer, int length, CharFilter filter, int row, int column) {
  int n = 0;
  for (;;) {
    draw_field(station, buffer, length, station.settings.hilite_color, row, column);
    set_cursor(station, row, column + n);
    // Inside the setup menu there is no status row to keep live.
    KeyCode k = wait_for_key(station, setup_active(station) == 0 ? IdleWork::alarms_and_status : IdleWork::alarms);
    switch (k) {
      case key::kBackspace:
      case key::kCtrlBackspace:
        if (n > 0) --n;
        buffer[n] = '\0';
        break;
      case key::kLineFeed:
      case key::kEnter:
        if (n == 0 && morse_echo(station)) screen_hooks.send_morse(station, buffer);
        set_cursor(station, 0, 0);
        draw_field(station, buffer, length, station.settings.text_color, row, column);
        return n;
      case key::kEsc: set_cursor(station, 0, 0); return 0;
      default: {
        // The filters take the key as a signed character: extended keys
        // (128 and above) arrive negative and no filter accepts them.
        auto character = static_cast<int16_t>(static_cast<int8_t>(k));
        if (n < length && filter(character)) {
          buffer[n] = static_cast<char>(k);
          buffer[n + 1] = '\0';
          ++n;
          if (morse_echo(station)) {
            char echo[2] = {static_cast<char>(k), '\0'};
            screen_hooks.send_morse(station, echo);
          }
        } else {
          beep(station, 1);
        }
        break;
      }
    }
  }
}
