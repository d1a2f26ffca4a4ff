#include "host/display.h"

namespace host {

// Placeholder until the terminal binding lands.
std::unique_ptr<pc::Display> make_display(pc::Machine&) { return std::make_unique<HeadlessDisplay>(); }

}  // namespace host
