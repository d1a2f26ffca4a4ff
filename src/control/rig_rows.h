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
  get,      // answered from what the program knows
  set,      // sets the radio through the command layer: from the main loop only, one per pass
  session,  // changes how the session is read (\set_vfo_opt): answered at once, as a set is
  quit,     // answered, then the session ends
};

// Whether a command acts on a VFO, and so takes the VFO's name for its
// first argument in VFO mode (the protocol's own server asks it of every
// command but those of the radio as a whole, the VFO's own and the
// session's).
enum class OnVfo { no, yes };

// What a get's answer is read from: nothing that must be current, or the
// Reading of a status poll, which must be fresh (the get waits for the next
// poll when it is not).
enum class Reads { nothing, radio };

// The request as its command's runner takes it: in VFO mode the VFO
// argument is taken off the arguments into `vfo`.
struct Asked {
  const Request& request;
  std::vector<std::string> args;
  std::string vfo = "currVFO";
};

struct RigCommand {
  char letter;       // short form; 0 for a long form only
  const char* name;  // long form, after the backslash
  Kind kind;
  Reads reads;
  OnVfo on_vfo;
  int args;                                // arguments taken
  int required_args;                       // of which the client must give
  Reply (*run)(Station&, const Asked&);  // the answer of a get, what a set runs; none for a quit
  // Its line of the capability list ("Can set Frequency:\tY"): the name it
  // has there, and whether this control offers it to the radio in use; none
  // for a command the list does not name.
  const char* capability = nullptr;
  bool (*offered)(Station&) = nullptr;
};

// The commands, in the order the capability list names them (rig_commands.cpp).
std::span<const RigCommand> rig_commands();

// A set's sends to the radio are answered once the radio has
// acknowledged them (CI-V: FB); a runner that sets the radio twice over
// (tuned for split, then keyed) has the first acknowledged before the
// second goes: what was sent since the last acknowledgement, kOk for none.
int acknowledge_sends(Station& station);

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

// What the program knows of one VFO.
struct VfoValues {
  long long hz = -1;  // none
  const ModeRead* mode = nullptr;
};
// The Reading's, when it holds a frequency (else hz -1).
VfoValues reading_values(Station& station);
// The VFO a client names ("VFOA", "Main", "currVFO", "TX"...) as one of
// current_vfo's names, or nullptr for a name the protocol does not have.
const char* named_vfo(Station& station, std::string_view name);
// The protocol's own spelling of a VFO name, as its extended answers echo
// it ("None" for one it does not have).
const char* echoed_vfo(std::string_view name);
// Notes what the Reading shows of the VFO in use, now that it answers.
void note_vfo_in_use(Station& station);
// Notes the frequency or mode that a set the radio took gave the VFO in
// use, so that a VFO chosen again before the poll has read the radio
// leaves it with that value (V VFOB, F, V VFOA in one go).
void note_set_on_vfo_in_use(Station& station, const RigCommand& set);
// The values of a VFO (one of current_vfo's names): the Reading's for the
// one in use (its receive values while split has it tuned for transmitting),
// else what the Reading last showed of it while it was in use, else the
// transmit values a client gave it as split's transmitting VFO; hz -1
// where the program knows none, since the radio tells another VFO's only
// by being switched to it.
VfoValues vfo_values(Station& station, const char* vfo);
// The VFOs a client may name, on one line.
std::string vfo_list(Station& station);
// The memory channel in use.
int current_channel(Station& station);
// Whether the reading holds a frequency (the radio answered the last poll,
// or a command has set one since).
bool reading_has_frequency(Station& station);

// The answers from the poll.
Reply get_freq(Station& station, const Asked&);
Reply get_mode(Station& station, const Asked&);
Reply get_vfo_info(Station& station, const Asked&);
Reply get_rig_info(Station& station, const Asked&);
Reply get_vfo(Station& station, const Asked&);
Reply get_mem(Station& station, const Asked&);
Reply get_vfo_list(Station& station, const Asked&);

// ---- split (rig_split.cpp)
//
// None of these radios has a command that transmits on the other VFO:
// where the program keys the transmitter itself (--ptt), it tunes the
// radio to the transmit frequency (and mode) before the line goes up and
// back to the receive ones after it drops.

// Whether split is to be had, whether it is on, and the VFO it transmits
// on: rig_protocol.h.
// The receive values while split has the radio tuned for transmitting.
bool tuned_for_transmit(Station& station, VfoValues& receive);
// The transmit values split gives the VFO, if it is split's.
bool split_values(Station& station, const char* vfo, VfoValues& values);
Reply set_split_vfo(Station& station, const Asked&);
Reply get_split_vfo(Station& station, const Asked&);
Reply set_split_freq(Station& station, const Asked&);
Reply get_split_freq(Station& station, const Asked&);
Reply set_split_mode(Station& station, const Asked&);
Reply get_split_mode(Station& station, const Asked&);
// Keys or unkeys the transmitter for the session, tuned for split around
// the keying; the acknowledgement of a retune that the radio did not give.
int key_transmitter(Station& station, bool on, int session);
// Once the line has dropped without a client's T 0 (its time-out, its
// client gone): the radio is tuned back to the receive values.
void return_to_receive(Station& station);

// ---- the radio in use (rig_dumps.cpp)

// The name of the radio model in use, "?" for none.
const char* model_name(Station& station);

}  // namespace control
