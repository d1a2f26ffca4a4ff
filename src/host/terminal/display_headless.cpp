#include <fcntl.h>
#include <unistd.h>

#include "host/terminal/display.h"

namespace host {

void HeadlessDisplay::bell() {
  // The bell is for the operator: it rings on the controlling terminal and
  // never goes into standard output, which a script may be capturing.
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, "\a", 1);
  (void)ignored;
  ::close(fd);
}

}  // namespace host
