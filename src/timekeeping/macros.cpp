#include "timekeeping/macros.h"

#include "screen/screen.h"

// The macro picker has not been built yet: its key answers with one bell.
void pick_macro() { beep(1); }
