#include "host/terminal/line_terminal.h"

#include <unistd.h>

#include <cerrno>

namespace host {

LineTerminal::LineTerminal(pc::Machine& machine, int fd) : machine_(machine), fd_(fd) { machine_.add_source(this); }

LineTerminal::~LineTerminal() { machine_.remove_source(this); }

void LineTerminal::end_line() {
  machine_.line_input().push(partial_);
  partial_.clear();
}

void LineTerminal::on_ready() {
  char buffer[4096];
  // Ready means a read does not block: it is not made non-blocking, which
  // would change the shell's own standard input too.
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    if (!partial_.empty()) end_line();
    machine_.line_input().close();
    open_ = false;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    char c = buffer[i];
    bool was_cr = after_cr_;
    after_cr_ = c == '\r';
    if (c == '\n' && was_cr) continue;
    if (c == '\n' || c == '\r') {
      end_line();
    } else if (partial_.size() < pc::LineInput::kLineLimit) {
      partial_ += c;
    }
  }
}

}  // namespace host
