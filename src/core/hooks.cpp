// The program's wiring: the lower layers call up only through these hooks.
#include "command/interpreter.h"
#include "core/startup.h"
#include "radio/radio.h"
#include "screen/editor.h"
#include "timekeeping/alarms.h"
#include "timekeeping/morse.h"
#include "ui/main_screen.h"

void install_program_hooks() {
  editor_hooks = EditorHooks{&check_alarms, &update_status, &send_morse};
  radio_error_hook = &report_error;
  redraw_screen_hook = &draw_main_screen;
}
