#include "host/terminal_modes.h"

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

// The display draws by cursor addressing; a description without it (dumb,
// a hard-copy terminal) cannot show it.
bool can_show(const char* type, int fd) {
  int error = 0;
  if (setupterm(type, fd, &error) != OK) return false;
  bool ok = present_string(cursor_address) && !hard_copy && !generic_type;
  del_curterm(cur_term);
  cur_term = nullptr;
  return ok;
}

}  // namespace

std::string usable_terminal_type(int fd, std::string& why) {
  const char* term = std::getenv("TERM");
  if (term != nullptr && *term != '\0' && can_show(term, fd)) return term;
  for (const char* fallback : {"xterm-256color", "vt100"}) {
    if (can_show(fallback, fd)) return fallback;
  }
  why = std::string("the terminal type ") + (term != nullptr && *term != '\0' ? term : "(TERM unset)") +
        " cannot show the display, nor can xterm-256color or vt100";
  return "";
}

// curses leaves the alternate screen with the cursor on the bottom line. A
// terminal whose size changed meanwhile (tmux, screen) brings back the old
// size for a moment to restore the shell's screen, and the lines above the
// cursor go into the shell's scrollback, to come back as pieces of the
// display once the new size returns. So the alternate screen is left from
// its top left corner. A terminal with no alternate screen is cleared, the
// cursor at the top, instead of leaving the display under the prompt.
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
