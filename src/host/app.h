// The program on the host: options, the machine and its bindings, signals.
#pragma once

namespace host {

int run(int argc, char** argv);

}  // namespace host
