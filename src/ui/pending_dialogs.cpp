#include "command/stepping.h"
#include "screen/screen.h"
#include "ui/dialogs.h"
#include "ui/help.h"

// Placeholders until the dialogs, the help screens and stepping land: each
// answers its key with one bell.
void show_help() { beep(1); }
void enter_frequency() { beep(1); }
void pick_mode() { beep(1); }
void enter_memory() { beep(1); }
void scan_window() { beep(1); }
void step_frequency(bool, int) { beep(1); }
void step_memory(bool) { beep(1); }
