// Interactive operation: the main screen's endless loop.
#pragma once

#include "lines/line_output.h"

// Never returns: the program ends inside it.
[[noreturn]] void run_main_loop();
// Interactive operation behind the plain-line front end; never returns.
[[noreturn]] void run_line_loop(LineVerbosity verbosity);
