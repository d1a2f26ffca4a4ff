// The terminal of the plain-line front end: standard input read a line at
// a time and handed to the machine's LineInput. The machine waits on the
// descriptor with its other host sources, so a line wakes it and an idle
// program does not spin.
//
// On a terminal, GNU readline edits the line (its callback interface: each
// byte that comes is handed to it, and it calls back with a whole line),
// with its history and its usual keys: the shell's own, which an operator
// of a screen reader already knows. It is told the terminal is "dumb", so
// that what it writes is the typed text, carriage returns, backspaces and
// blanks only, never an escape sequence. A line the program writes while
// text is being typed goes on a line of its own: the typed text is taken
// off the screen, the line written, and the typed text shown again after
// it. PgUp and PgDn step at once, as on the main screen, and leave the
// typed text as it is. While a program run by EXEC has the terminal, the
// terminal is as the shell left it.
//
// Through a pipe or a file nothing edits: the bytes are read as they come
// and nothing is written but the program's own lines.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace host {

// After a fault signal, where only async-signal-safe calls may run: the
// terminal the line editor holds gets back the modes it had before the
// editor took it. Nothing while no editor holds one.
void restore_line_terminal_from_signal();

class LineTerminal final : public pc::HostSource, public pc::OutputSink {
 public:
  // Reads `fd` (standard input unless told) for as long as it lives; the
  // program's standard output goes to `out` through it.
  LineTerminal(pc::Machine& machine, pc::OutputSink& out, int fd = 0);
  ~LineTerminal() override;
  LineTerminal(const LineTerminal&) = delete;
  LineTerminal& operator=(const LineTerminal&) = delete;

  int fd() const override { return open_ ? fd_ : -1; }
  // A host program run in the foreground reads the same input meanwhile.
  bool reads_terminal() const override { return true; }
  // Takes what is there. A line ends at LF, CR or CR LF; at the end of the
  // input (Ctrl-D on an empty line), or when the terminal hangs up, the
  // input ends.
  void on_ready() override;
  // The program's standard output, around the text being typed.
  void write(std::string_view text) override;

  // Called by readline: a whole line, or nullptr at the end of the input.
  void take_line(char* line);

 private:
  class EditingDisplay;
  void hand_over_taken();
  void end_line();
  void read_plain();
  void close_input();
  pc::Machine& machine_;
  pc::OutputSink& out_;
  int fd_;
  bool open_ = true;
  bool after_cr_ = false;
  bool own_echo_ = false;         // readline writes to a descriptor of its own
  bool shares_terminal_ = false;  // standard output is a terminal too
  std::string partial_;
  std::vector<std::string> taken_;  // lines readline gave, not yet handed over
  std::unique_ptr<EditingDisplay> editing_;  // on a terminal only
};

}  // namespace host
