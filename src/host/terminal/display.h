// The host's display binding: the ncursesw terminal when there is one, else
// a headless display that shows nothing.
#pragma once
#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

// No terminal: the screen is not shown; the bell rings on the controlling
// terminal if there is one, and nowhere else.
class HeadlessDisplay final : public pc::Display {
 public:
  void present(const pc::Video&) override {}
  void bell() override;
  void suspend() override {}
  void resume() override {}
};

// Whether the display can show itself: a controlling terminal whose type
// (or a fallback type) can place the cursor. If not, `why` says why.
bool display_can_start(std::string& why);

// Whether the terminal is one the display cannot address but lines can be
// written on: a controlling terminal whose TERM is known and cannot place
// the cursor (dumb, a hard-copy terminal). Such a run gets the plain-line
// front end.
bool terminal_is_line_only();

// The display for this run: the terminal on /dev/tty, started on the first
// screen output, or a headless one. Restores the terminal when destroyed.
std::unique_ptr<pc::Display> make_display(pc::Machine& machine);

// The terminal `display` shows the screen on, for a program it hands the
// terminal to: a descriptor (closed on exec), or -1 when it shows on none.
int shown_terminal(const pc::Display* display);

// Whether a display holds the terminal: it shows the screen there, or has
// handed it to a program run from it. Safe in a signal handler.
bool display_holds_terminal();

// For a signal that ends the process at once (a fault): puts the terminal's
// modes and screen back with async-signal-safe calls only.
void restore_terminal_from_signal();

}  // namespace host
