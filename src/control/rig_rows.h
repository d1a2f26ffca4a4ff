// What the files of the control port's protocol share: the rows of its
// commands and what their answers are made from. Not for the rest of the
// program, which speaks to the protocol through rig_protocol.h.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/rig_protocol.h"
#include "state/values.h"

namespace control {

// What a command is to the session that asked it.
enum class Kind {
  get,   // answered from what the program knows
  set,   // sets the radio through the command layer: from the main loop only, one per pass
  quit,  // answered, then the session ends
};

// What a get's answer is read from: nothing that must be current, or the
// Reading of a status poll, which must be fresh (the get waits for the next
// poll when it is not).
enum class Reads { nothing, radio };

struct RigCommand {
  char letter;       // short form; 0 for a long form only
  const char* name;  // long form, after the backslash
  Kind kind;
  Reads reads;
  int args;                                // arguments taken
  int required_args;                       // of which the client must give
  Reply (*run)(Station&, const Request&);  // the answer of a get, what a set runs; none for a quit
  // Its line of the capability list ("Can set Frequency:\tY"): the name it
  // has there, and whether this control offers it to the radio in use; none
  // for a command the list does not name.
  const char* capability = nullptr;
  bool (*offered)(Station&) = nullptr;
};

// The commands, in the order the capability list names them (rig_commands.cpp).
std::span<const RigCommand> rig_commands();

// ---- modes (rig_modes.cpp)

// A mode as the protocol and the command language name it alike.
struct ModeName {
  const char* name;
  unsigned bit;     // the protocol's bit for it, for the state dump
  int passband_hz;  // what the radio's normal filter passes
  Mode mode;        // what a set of it sets
};
// In the order of their bits, as the protocol lists modes.
std::span<const ModeName> mode_names();
// The mode a client names (the data and reverse modes as their base mode),
// or nullptr.
const ModeName* find_mode_name(std::string_view name);
// The modes' names, each followed by a blank, on one line.
std::string mode_list();
// The bits of all the modes.
unsigned mode_bits();

// A mode the status poll reads, and what it is answered as.
struct ModeRead {
  ReportedMode mode;
  bool narrow;
  const char* name;
  int passband_hz;
};
// How a mode the radio reports is answered, or nullptr for one the
// protocol has no name for (the Paragon's TUNE, none).
const ModeRead* mode_read(ReportedMode mode, bool narrow);

// ---- reading back what the status poll read (rig_readback.cpp)

// The VFO in use as the protocol names it ("VFOA", "VFOB", "MEM").
const char* current_vfo(Station& station);
// The VFOs a client may name, on one line.
std::string vfo_list(Station& station);
// The memory channel in use.
int current_channel(Station& station);
// Whether the reading holds a frequency (the radio answered the last poll,
// or a command has set one since).
bool reading_has_frequency(Station& station);

// The answers from the poll.
Reply get_freq(Station& station, const Request&);
Reply get_mode(Station& station, const Request&);
Reply get_split_freq(Station& station, const Request&);
Reply get_split_mode(Station& station, const Request&);
Reply get_split_vfo(Station& station, const Request&);
Reply get_vfo_info(Station& station, const Request&);
Reply get_rig_info(Station& station, const Request&);
Reply get_vfo(Station& station, const Request&);
Reply get_mem(Station& station, const Request&);

// ---- the radio in use (rig_dumps.cpp)

// The name of the radio model in use, "?" for none.
const char* model_name(Station& station);

}  // namespace control
