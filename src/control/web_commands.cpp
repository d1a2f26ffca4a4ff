#include "control/web_commands.h"

#include "command/radio_commands.h"
#include "control/rig_rows.h"
#include "state/family_table.h"
#include "state/station.h"

namespace control {

Hook<void(Station& station, const char* name)> run_macro_hook{"control::run_macro_hook"};

namespace {

// The Yaesu families have no scan command: the page is told so, and the
// operator's screen is not (set_scan would report it there).
Reply set_scan_row(Station& station, const Asked& a) {
  const std::string& v = a.args[0];
  if (v != "0" && v != "1") return {kInvalid, {}};
  if (!family_traits(station.settings.radio_code).scan) return {kNotAvailable, {}};
  set_scan(station, v == "1");
  return {};
}

Reply run_macro_row(Station& station, const Asked& a) {
  run_macro_hook(station, a.args[0].c_str());
  return {};
}

// clang-format off
const RigCommand kPageCommands[] = {
    {0, "set_scan",  Kind::set, Reads::nothing, OnVfo::no, 1, 1, &set_scan_row},
    {0, "run_macro", Kind::set, Reads::nothing, OnVfo::no, 1, 1, &run_macro_row},
};
// clang-format on

}  // namespace

const RigCommand* find_page_command(std::string_view long_name) {
  for (const RigCommand& c : kPageCommands) {
    if (long_name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace control
