#include "host/terminal/terminal_modes.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace host {

namespace {

bool present_string(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) && *capability != '\0';
}

FILE* g_tputs_out = nullptr;
int put_to_terminal(int c) { return std::fputc(c, g_tputs_out); }

void put_capability(FILE* out, const char* capability) {
  if (!present_string(capability)) return;
  g_tputs_out = out;
  tputs(capability, 1, put_to_terminal);
  std::fflush(out);
}

enum class Description { unknown, addressable, lines_only };

// The display draws by cursor addressing; a description without it (dumb,
// a hard-copy terminal) cannot show it.
Description describe(const char* type, int fd) {
  int error = 0;
  if (setupterm(type, fd, &error) != OK) return Description::unknown;
  bool ok = present_string(cursor_address) && !hard_copy && !generic_type;
  del_curterm(cur_term);
  cur_term = nullptr;
  return ok ? Description::addressable : Description::lines_only;
}

bool can_show(const char* type, int fd) { return describe(type, fd) == Description::addressable; }

}  // namespace

bool terminal_type_is_line_only(int fd) {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && describe(term, fd) == Description::lines_only;
}

std::string usable_terminal_type(int fd, std::string& why) {
  const char* term = std::getenv("TERM");
  if (term != nullptr && *term != '\0' && can_show(term, fd)) return term;
  for (const char* fallback : {"xterm-256color", "vt100"}) {
    if (can_show(fallback, fd)) return fallback;
  }
  why = (term != nullptr && *term != '\0' ? std::string("the terminal type ") + term + " cannot show the display"
                                          : std::string("TERM is not set")) +
        ", and neither xterm-256color nor vt100 is known here";
  return "";
}

// Leaving the alternate screen after the terminal was resized, a terminal
// such as tmux or screen brings the screen back to the shell's old size for
// a moment; display lines that do not fit go into the scrollback and come
// back above the shell's lines once the new size returns. Cleared in the
// terminal's own colours first, those lines are empty and are dropped. A
// terminal with no alternate screen is cleared, the cursor at the top,
// instead of leaving the display under the shell's prompt.
void leave_screen(FILE* out) {
  bool alternate = present_string(exit_ca_mode);
  if (alternate) {
    put_capability(out, orig_pair);
    put_capability(out, exit_attribute_mode);
    put_capability(out, clear_screen);
  }
  endwin();
  if (!alternate) put_capability(out, clear_screen);
}

}  // namespace host
