// The radio's status as plain lines: what the status poll read, said once
// it has settled, and the radio port's troubles and their end.
#pragma once
#include <string>

class Station;

// "14.250.00 USB VFO-A": the frequency, mode and VFO or channel texts as
// the radio last reported them, one blank between them; "" while no
// frequency is known.
std::string status_line(Station& station);

// The idle pass's status update (screen_hooks.update_status):
// - the first status line at once;
// - a change made on the radio (its knob, its keys, a network client's
//   set, a scan) once it has stayed the same for kSettleMs, so that a knob
//   turned through many polls is said once, where it stopped (not at
//   terse);
// - at all, the status line every kAllPaceMs;
// - the port's notice ("Radio port lost: ttyUSB0"), "No reply from radio"
//   after three polls without an answer, and "Radio back" when it answers
//   again, followed by its status once settled.
// With the Morse following the radio, each change said is sent too.
void update_status_lines(Station& station);

// The operator's own change has been said (line_answers): the status as it
// stands now is the one said.
void status_said_now(Station& station);
// The operator's line said a status the next poll cannot read back (a
// macro's name in the channel column, which the next poll replaces with
// what the radio reports): that poll's status is taken as said.
void status_said_at_next_poll(Station& station);
// A line of the operator's came before the first status line: the radio
// is read, and its status said first (or its silence, as the poll says it).
void say_first_status(Station& station);
// Whether the first status has been said (or the port's notice stands in
// its place): a line needs no reading of its own first.
bool first_status_said(Station& station);
// Whether a change read from the radio waits to settle before it is said.
bool status_change_due(Station& station);

// How long a change made on the radio must stay before it is said: longer
// than the pause between two readings of a knob being turned, short enough
// that the value comes within 0.7 s of the knob stopping.
constexpr unsigned kSettleMs = 350;
// At all, the status comes this often.
constexpr unsigned kAllPaceMs = 600;
