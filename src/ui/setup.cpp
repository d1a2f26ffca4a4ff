#include "ui/setup.h"

#include "screen/screen.h"

// The setup menu has not been built yet: its key answers with one bell.
void run_setup_menu() { beep(1); }
