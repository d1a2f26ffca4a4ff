// Lines for the operator on standard error (a serial device that cannot be
// opened, say), from any binding. While the program runs they go through
// the program's own standard error, which holds them back while the display
// holds that terminal.
#pragma once
#include <string>

#include "pc/dos.h"

namespace host {

void tell_operator(const std::string& line);

// Where tell_operator writes while the program runs; nullptr (before and
// after the run) writes straight to standard error.
void set_operator_output(pc::OutputSink* errors);

}  // namespace host
