// The program on the host: options, the machine and its bindings, signals.
#pragma once
#include <string>

namespace host {

int run(int argc, char** argv);

// A line for the operator on standard error (a serial device that cannot be
// opened, say); held back while the display holds that terminal.
void tell_operator(const std::string& line);

}  // namespace host
