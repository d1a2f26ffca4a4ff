// The Reading the program holds (radio_state.reading): what the status poll
// takes from the radio's replies, and what the commands have sent since.
// Each change makes the changed parts' display texts in radio_state anew
// (radio/display_form.h), so that every front end shows the same.
#pragma once
#include <cstdint>

#include "state/values.h"

class Station;

// The parts of a Reading that one exchange of the poll reads.
enum ReadingPart : unsigned {
  kFrequencyPart = 1,
  kModePart = 2,
  kChannelPart = 4,
  kAllParts = kFrequencyPart | kModePart | kChannelPart,
};

// Takes what the poll read: the parts named are the radio's newest, the
// others stay as they were. A part the radio did not say (a Reading's
// defaults) shows as blanks.
void take_reading(Station& station, const Reading& read, unsigned parts);

// How many times the poll has taken a reading.
uint32_t readings_taken(Station& station);

// What a command has just sent to the radio is the newest the program
// knows until the next poll reads the radio back: for the display, the
// step keys and the network clients' gets. A command whose last frame did
// not reach the radio shows nothing.
void show_sent(Station& station, Frequency frequency);
void show_sent(Station& station, Mode mode);
// The same for the frequency and mode the commands have put into
// radio_state's frequency words and mode index.
void show_frequency_sent(Station& station);
void show_mode_sent(Station& station);
