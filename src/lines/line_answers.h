// The answer to an operator's line that set the radio: said at once, once
// the radio has confirmed the set (the confirming exchange: a CI-V radio's
// FB, else the radio read back), with no settling time; only what changed ("CW", "VFO B", "Memo 12",
// "7.074.00"), or what did not happen ("Error: no reply, frequency not
// set"). And the plain lines' Morse: the feedback and the radio followed.
#pragma once
#include <string>

class Station;

// What a line sets, and so what its answer says at least.
enum class Setting { frequency, mode, channel, scan_on, scan_off };

// The status texts' words, each alone.
struct StatusWords {
  std::string frequency, mode, channel;
};
StatusWords status_words(Station& station);

// After the radio command of the operator's line (which said nothing, so
// named a value): the radio's answer to it, a status poll where that does
// not tell the new texts, and one line.
void answer_radio_change(Station& station, const StatusWords& before, Setting setting);

// With the Morse feedback on: `text` in Morse at the plain lines' speed,
// on its own timeline.
void announce_in_morse(Station& station, const char* text);
// With the Morse following the radio: the frequency and mode as they
// stand, in Morse.
void follow_in_morse(Station& station);
