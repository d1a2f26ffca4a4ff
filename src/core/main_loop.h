// Interactive operation: the main screen's endless loop.
#pragma once

#include "lines/line_output.h"
#include "state/station.h"

// Never returns: the program ends inside it.
[[noreturn]] void run_main_loop(Station& station);
// Interactive operation behind the plain-line front end; never returns.
[[noreturn]] void run_line_loop(Station& station, LineVerbosity verbosity);
