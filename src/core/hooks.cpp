// The program's wiring: the lower layers call up only through these hooks.
#include "command/interpreter.h"
#include "core/startup.h"
#include "radio/radio.h"
#include "screen/keyboard.h"
#include "timekeeping/alarms.h"
#include "timekeeping/morse.h"
#include "ui/main_screen.h"

void install_program_hooks() {
  screen_hooks = ScreenHooks{&check_alarms, &poll_radio_status, &update_status,
                             [](const char* text) { send_morse(text, kMorseSpeed); }};
  radio_error_hook = &report_error;
  redraw_screen_hook = &draw_main_screen;
}
