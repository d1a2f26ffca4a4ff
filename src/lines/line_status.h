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
// - a changed status once it has stayed the same for 600 ms, so that a
//   knob turned through many polls is said once, where it stopped (at
//   terse only when the operator's own line made the change);
// - at all, every poll's status line;
// - the port's notice ("Radio port lost: ttyUSB0"), "No reply from radio"
//   after three polls without an answer, and "Radio back" when it answers
//   again, followed by its status once settled.
void update_status_lines(Station& station);

// A line of the operator's has run: the change the next polls read is
// the operator's.
void note_operator_change(Station& station);

// How long a changed status must stay before it is said.
constexpr unsigned kSettleMs = 600;
