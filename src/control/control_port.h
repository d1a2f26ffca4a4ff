// The control port as the program sees it: the clients of the network
// protocol that loggers and digital-mode programs use to share a radio, each
// a session of bytes in and bytes out. The host moves those bytes to and from
// its sockets; the main loop serves the sessions between its idle passes, so
// that every set is a command of the command language and every get is
// answered from the status poll. The sessions are the station's: the port
// of each station serves its own clients.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "control/rig_protocol.h"
#include "state/hook.h"

class Station;

namespace control {

using SessionId = int;

// What a session speaks: the shared-radio protocol, or the hand-over of a
// batch run from another Tovril (its commands one a line, an empty line at
// the end; answered with what the run printed, a NUL, and its exit status
// on a line), or values: the requests of a front end with a dialect of its
// own (a web page, an XML-RPC client, a CAT port), given as the shared-radio
// protocol's commands and answered as replies (`submit`, `take_answers`).
enum class Protocol { rig, batch, values };

// A line longer than this (without its end) is refused and its client
// dropped.
constexpr size_t kMaxLine = 1024;
// Clients served at once. A client beyond them takes the place of the
// one that has been silent longest (see `longest_silent_session`).
constexpr int kMaxSessions = 256;

// ---- for the host binding

// A new client, or -1 when all places are taken.
SessionId open_session(Station& station, Protocol protocol = Protocol::rig);
// The session of the shared-radio protocol whose client has sent nothing
// for longest (counted from when it connected), or -1 when there is none:
// when every place is taken, the host closes it to make room, so that
// sockets left open and idle cannot lock the others out.
SessionId longest_silent_session(Station& station);
// Bytes the client sent.
void receive(Station& station, SessionId id, std::string_view bytes);
// False while the session has enough waiting to be served (its client is
// then not read, so that the network holds the rest back), or once it is
// closing.
bool wants_input(Station& station, SessionId id);
// What is to go to the client: the host writes what it can and drops that
// much with `sent`.
const std::string& output(Station& station, SessionId id);
void sent(Station& station, SessionId id, size_t count);
// The session asked to end (or broke the line limit) and has nothing left
// to send: the host closes its connection.
bool finished(Station& station, SessionId id);
// The client has sent all it will (it closed or half-closed its side): the
// lines it sent are still carried out, then the session finishes. A line
// without its end is dropped.
void end_input(Station& station, SessionId id);
// The client is gone: its session ends, whatever it was waiting for.
void close_session(Station& station, SessionId id);
// Called whenever a session may have new output, so that the host sends it
// without waiting for the client's next bytes: by the main loop after every
// pass, and from wherever bytes that were answered at once came in.
extern Hook<void(bool between_passes)> output_hook;

// Called once, when the main loop first serves: from then on this program
// can take over batch runs.
extern Hook<void()> serving_hook;

// ---- for the front ends that speak another dialect (Protocol::values)
//
// Their requests are the shared-radio protocol's commands (find_rig_command),
// served in turn with every other client's: a get that reads the radio waits
// for a fresh poll, a set runs between two passes of the main loop, one per
// session and pass, and waits for the radio's acknowledgement; the session
// is the owner of a transmitter it keys (release_transmit when it goes).
// Requests still waiting at `kMaxPending` are refused as kInvalid at once.

// A request of the session; its `session` is set here. The answer comes in
// `take_answers`, in the order of the requests. `tag` is the front end's own
// (which call, which field), given back with the answer.
void submit(Station& station, SessionId id, Request request, uint64_t tag = 0);
struct Answer {
  uint64_t tag = 0;
  Request request;
  Reply reply;
};
// The answers ready since the last call, in order.
std::deque<Answer> take_answers(Station& station, SessionId id);
// Whether the Reading answers a get now: a status poll has asked the radio
// since the start, and none waits for the news of a VFO or channel chosen.
// A front end that reads the Reading itself answers at once while it is,
// and otherwise submits the get and answers when it comes back.
bool readings_fresh(Station& station);

// Commands of a batch run handed over, at most.
constexpr size_t kMaxBatchCommands = 256;
// A line of a batch run handed over that is no command (commands never
// begin with '-'): the run ends without confirming that the radio is there.
inline constexpr char kNoVerify[] = "--no-verify";
// Another such line: the run ends by printing the radio's status instead
// (report_radio_status), as --status does.
inline constexpr char kReportStatus[] = "--status";
// Lines with a value after the prefix. The radio's line as the run's owner
// set it (--baud, --civ-address): the divisor in decimal, the bus address
// in hexadecimal; a run whose line is not this program's is refused, as
// one that names another model is, since its frames would go to a radio
// that is not there.
inline constexpr char kBaudDivisor[] = "--baud-divisor=";
inline constexpr char kBusAddress[] = "--civ-address=";
// The line -v prints before the status (its port and its device, as the
// run names them).
inline constexpr char kDeviceLine[] = "--device-line=";

// ---- for the main loop

// Serves what the sessions have asked, between two idle passes: answers
// that need no radio, gets from the last status poll, and sets as commands
// of the command language (one set per session per pass).
void serve_control_port(Station& station);
// The same inside a window of the main screen or the setup menu, whose
// waits run no status poll: a get that waits for the radio's news (after a
// client's VFO or channel set) has the radio read here.
void serve_control_port_in_window(Station& station);
// And while a host program runs in the foreground (the shell escape, EXEC)
// and this program waits for it, once the main loop has served. A batch run
// handed over waits until that program has ended (it could start another).
void serve_control_port_beside_program(Station& station);

// At the program's end, before the port closes: a transmitter keyed for
// split is unkeyed and the radio tuned back to the receive frequency and
// mode, as at key-up (the line drops first, then the frames), so that the
// next operator finds it where it received. Where split never tuned the
// radio, nothing is sent.
void end_split(Station& station);

// Whether a session waits for the main loop: a set, or a batch run handed
// over (the status poll lets it go first between two exchanges).
bool sets_waiting(Station& station);

// Sessions open now.
int open_sessions(Station& station);
// Of those, the clients of the shared-radio protocol (the network port's).
int rig_clients(Station& station);
// Requests of the session still to be answered.
size_t waiting_requests(Station& station, SessionId id);

}  // namespace control
