#include "pc/bios.h"

namespace pc {

namespace {
// How long a program that keeps asking for a key with nothing else to do is
// held back: short enough for typing and the clock, long enough that an idle
// display costs almost nothing on the host.
constexpr uint64_t kKeyIdleSliceUs = 20000;
}  // namespace

bool bios_key_available(Machine& m) {
  if (m.keyboard().empty()) m.idle(kKeyIdleSliceUs);
  return !m.keyboard().empty();
}

bool dos_line_available(Machine& m) {
  if (m.line_input().empty()) m.idle(kKeyIdleSliceUs);
  return !m.line_input().empty();
}

Keystroke bios_read_key(Machine& m) {
  while (m.keyboard().empty()) m.wait_for([&m] { return !m.keyboard().empty(); }, 1000000);
  return m.keyboard().pop();
}

}  // namespace pc
