// The terminal of the plain-line front end: standard input read a line at
// a time and handed to the machine's LineInput. The terminal stays as the
// shell left it, in its cooked mode: it edits the line, echoes it and the
// screen reader reviews it; the program never writes a control sequence.
// The machine waits on the descriptor with its other host sources, so a
// line wakes it and an idle program does not spin.
#pragma once
#include <string>

#include "pc/machine.h"

namespace host {

class LineTerminal final : public pc::HostSource {
 public:
  // Reads `fd` (standard input unless told) for as long as it lives.
  explicit LineTerminal(pc::Machine& machine, int fd = 0);
  ~LineTerminal() override;
  LineTerminal(const LineTerminal&) = delete;
  LineTerminal& operator=(const LineTerminal&) = delete;

  int fd() const override { return open_ ? fd_ : -1; }
  // A host program run in the foreground reads the same input meanwhile.
  bool reads_terminal() const override { return true; }
  // Takes what is there (one read: a terminal in cooked mode gives a whole
  // line, a pipe what it holds). A line ends at LF, CR or CR LF; at the end
  // of the input, or when the terminal hangs up, the input ends.
  void on_ready() override;

 private:
  void end_line();
  pc::Machine& machine_;
  int fd_;
  bool open_ = true;
  bool after_cr_ = false;
  std::string partial_;
};

}  // namespace host
