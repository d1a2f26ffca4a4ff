// Requests that only the browser page gives, beside the shared-radio
// protocol's own commands: a scan started or stopped, and a macro file run.
// They are rows of the same kind as the protocol's (control::Request), so
// that a values session queues them with its other sets and the main loop
// runs them in turn with every client's, one per session and pass.
#pragma once
#include <string_view>

#include "state/hook.h"

class Station;

namespace control {

struct RigCommand;

// "set_scan" ("1" starts the scan, "0" stops it; kNotAvailable on a radio
// without a scan command) and "run_macro" (its argument the macro's name as
// the macro list gives it); nullptr for any other name.
const RigCommand* find_page_command(std::string_view long_name);

// Runs the macro `name` as the schedule runs one: NAME.TVX through the
// command interpreter, then its name in the channel column.
extern Hook<void(Station& station, const char* name)> run_macro_hook;

}  // namespace control
