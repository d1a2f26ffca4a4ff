// Binds the machine's four UARTs to host devices, as TOVRIL_COM1 to
// TOVRIL_COM4 say: a serial device path, "sim" or "none".
#pragma once
#include "pc/machine.h"

namespace host {

class SerialBindings {
 public:
  explicit SerialBindings(pc::Machine& machine);
  ~SerialBindings();
  SerialBindings(const SerialBindings&) = delete;
  SerialBindings& operator=(const SerialBindings&) = delete;
};

}  // namespace host
