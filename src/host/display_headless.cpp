/*
 * Rings the bell by a single write to standard output, bypassing stdio.
 */
#include <unistd.h>

#include "host/display.h"

namespace host {

void HeadlessDisplay::bell() {
  ssize_t ignored = ::write(STDOUT_FILENO, "\a", 1);
  (void)ignored;
}

}  // namespace host
