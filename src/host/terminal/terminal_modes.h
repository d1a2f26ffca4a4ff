// What the terminal's description says, for starting and leaving the
// display: the terminal type to use, and how to give the screen back.
#pragma once
#include <cstdio>
#include <string>

namespace host {

// The terminal type for the terminal on `fd`: TERM when its description
// can place the cursor, else the first fallback that can (xterm-256color,
// then vt100). Empty when none can, with the reason in `why`.
std::string usable_terminal_type(int fd, std::string& why);

// Whether TERM names a description the system knows that cannot place
// the cursor (dumb): a terminal for lines, not for the display.
bool terminal_type_is_line_only(int fd);

// Ends curses mode on the current screen (as endwin does) and gives the
// terminal on `out` back as the shell had it: the alternate screen left
// from its top left corner, or, with no alternate screen, cleared.
void leave_screen(FILE* out);

}  // namespace host
