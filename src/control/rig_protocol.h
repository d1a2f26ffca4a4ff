// The text protocol of the control port, as loggers and digital-mode
// programs speak it to a shared radio: one command per token group, in a
// short form (F 14250000) or a long one (\set_freq 14250000), answered
// plainly (values, or "RPRT n" for a set) or, with a '+' (or ';', '|', ',')
// before the command, in the extended form that names every value and ends
// with "RPRT n".
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/values.h"

class Station;

namespace control {

// The protocol's result codes.
constexpr int kOk = 0;
constexpr int kInvalid = -1;        // an argument the radio or the language cannot take
constexpr int kTimeout = -5;        // the radio did not answer (the last poll, a set)
constexpr int kRefused = -9;        // the radio refused a set
constexpr int kNotAvailable = -11;  // a command this radio control does not offer

struct RigCommand;

// What a command answers: its result code and the values of a get, as the
// protocol writes them.
struct Reply {
  int status = kOk;
  std::vector<std::pair<const char*, std::string>> values;  // label, value
  // The whole answer of a command whose answer has a form of its own (no
  // echo of the command, no "RPRT"); empty for the usual record.
  std::string text = {};
  // Lines of their own in place of the values (a list, a block of
  // "name=value" lines), after the echo and before the report.
  std::string body = {};
};

// One command of a line with its arguments.
struct Request {
  const RigCommand* command = nullptr;  // nullptr: not a command we know
  std::vector<std::string> args;
  char separator = 0;  // 0: plain answers; else extended, records end with it
  int session = -1;    // the session that asked
  // Asked in VFO mode (\set_vfo_opt 1): a command that acts on a VFO has
  // the VFO's name ("VFOA", "currVFO") for its first argument.
  bool vfo_mode = false;
};

// Splits one line (without its end) into requests. An unknown command ends
// the line: its arguments cannot be told from the next command. `vfo_mode`
// is the session's: the requests after a \set_vfo_opt are read in the
// mode it chose, on the same line and after it.
void parse_line(std::string_view line, std::deque<Request>& into, bool& vfo_mode);
void parse_line(std::string_view line, std::deque<Request>& into);
// The mode a \set_vfo_opt request chooses ("0" or "1"), or none for no
// such request or another argument.
std::optional<bool> vfo_mode_chosen(const Request& request);

// Whether a line is HTTP's, which no client of this protocol sends: a
// request line ("POST / HTTP/1.1": a method, a target and the version) or
// a header line ("Host: 127.0.0.1:4532": a field name and a colon). Any web
// page the operator opens can have the browser send such a request to the
// port, with commands for a body.
bool is_http_line(std::string_view line);

// What the request needs before it can be answered.
bool reads_radio(const Request& request);  // the Reading of a status poll
bool is_set(const Request& request);       // a command of the language
bool is_quit(const Request& request);

// Carries out the request: a get reads what the program knows, a set runs
// its command of the command language and waits for the radio's
// acknowledgement where the radio gives one.
Reply evaluate(Station& station, const Request& request);
// Answers the request, appending the protocol text to `out`.
void answer(Station& station, const Request& request, std::string& out);

// The command of a long name ("set_freq", "get_vfo_info"), for the front
// ends that speak another dialect and give the same commands as values;
// nullptr for none.
const RigCommand* find_rig_command(std::string_view long_name);

// Split as the clients set it (set_split_vfo), for every front end:
// whether it is to be had (a PTT line keys the transmitter and the radio
// has a second VFO), whether it is on, and the VFO it transmits on ("VFOA",
// "VFOB").
bool split_offered(Station& station);
bool split_on(Station& station);
const char* split_vfo(Station& station);

// The lowest frequency a set takes: the language's first step.
constexpr int kLowestHz = 10;
// What a client is told to wait for an answer, in ms: the longest set of
// any model on its line, begun while the longest exchange of the status
// poll is under way.
constexpr int kAnswerTimeoutMs = 3000;

// The state dump a client reads when it connects: what the radio in use can
// do, from its catalogue row.
std::string dump_state(Station& station);
// The capabilities as a person reads them (each a "name:\tvalue" line).
std::string dump_caps(Station& station);

// ---- the conversions, for tests

// The frequency a client sets, in Hz as the protocol writes it
// ("14250000", "14250000.000000", "1.425e7"), at the nearest 10 Hz step;
// none when it is no number or lies outside what the radio's frequency
// frame carries.
std::optional<Frequency> frequency_of_request(Station& station, std::string_view hz);

}  // namespace control
