#include "core/main_loop.h"

#include "pc/machine.h"

// Placeholder until the main screen lands: interactive operation ends at once.
void run_main_loop() { pc::machine().dos().exit(0); }
