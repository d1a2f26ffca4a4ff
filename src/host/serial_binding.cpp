#include "host/serial_binding.h"

namespace host {

// Placeholder until the UARTs land.
SerialBindings::SerialBindings(pc::Machine&) {}
SerialBindings::~SerialBindings() = default;

}  // namespace host
