/*
 * Rewords a command layer message as one full line: error_words finds the message's row in
 * kWordings and calls its function, which builds the line from the station's state and fixed text.
 * Most of these functions name the refused value through line_value, so it must still be set at
 * that moment; run_command sets it before execute_command and empties it after.
 */
#include "lines/line_errors.h"

#include <cstring>

#include "command/interpreter.h"
#include "command/radio_commands.h"
#include "lines/line_output.h"
#include "radio/modes.h"
#include "state/family_table.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

// "Unknown mode XYZ": the message and the refused value, when there is one.
std::string with_value(Station& station, const char* what) {
  const std::string& value = line_value(station);
  // With "mode=xyz" run_command stores "XYZ", giving "Unknown mode XYZ"; with no value the bare
  // words stand, without a trailing blank.
  return value.empty() ? what : std::string(what) + " " + value;
}

std::string unknown_mode(Station& station) { return with_value(station, "Unknown mode") + ": " + mode_names(); }

std::string bad_frequency(Station& station) { return with_value(station, "Bad frequency") + ": as 14.250.00"; }

// The unused parameter keeps the signature that Wording's pointer needs.
std::string no_frequency(Station&) { return "What frequency? As 14.250.00"; }

std::string bad_channel(Station& station) {
  // The limit follows the family of the radio now set, so it is looked up at each error.
  const int highest = family_traits(station.settings.radio_code).highest_channel;
  return with_value(station, "No memory") + ": 0 to " + std::to_string(highest);
}

std::string unknown_radio(Station& station) { return with_value(station, "Unknown radio") + ": --list-models"; }

std::string bad_port(Station& station) {
  std::string line = with_value(station, "No port") + ":";
  for (const char* name : port_names) line += std::string(" ") + name;
  return line;
}

struct Wording {
  // Matched by its whole text, case included: a literal here that differs from the command layer's
  // wording falls through to the unchanged message.
  const char* message;  // the command layer's
  std::string (*line)(Station& station);
};

const Wording kWordings[] = {
    {kUnknownMode, unknown_mode},   {kInvalidFrequency, bad_frequency},   {kWhatFrequency, no_frequency},
    {kInvalidChannel, bad_channel}, {"Unknown radio", unknown_radio},     {"Invalid port address", bad_port},
};

}  // namespace

std::string error_words(Station& station, const char* message) {
  for (const Wording& w : kWordings) {
    if (std::strcmp(w.message, message) == 0) return w.line(station);
  }
  return message;
}

std::string unknown_command_words(const char* text) { return std::string("Unknown command ") + text + ": see help"; }

std::string mode_names() {
  std::string names;
  // The blank goes before each name but the first, so none trails.
  for (const ModeEntry& m : mode_table) names += (names.empty() ? "" : " ") + std::string(m.name);
  return names;
}
