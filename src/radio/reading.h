// The Reading the station holds (its radio state's reading): what the
// status poll takes from the radio's replies, and what the commands have
// sent since. Each change makes the changed parts' display texts in the
// radio state anew (radio/display_form.h), so that every front end shows
// the same.
#pragma once
#include <cstdint>

#include "state/values.h"

class Station;

// The parts of a Reading that one exchange of the poll reads.
enum ReadingPart : unsigned {
  kFrequencyPart = 1,
  kModePart = 2,
  kChannelPart = 4,
  kScanPart = 8,
  kAllParts = kFrequencyPart | kModePart | kChannelPart | kScanPart,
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

// Where the radio is tuned as a command has selected it, for the radios
// whose poll does not tell it (CI-V): the channel part of the Reading and
// its text.
void show_channel(Station& station, const Channel& channel);

// The channel text no longer says where the radio is: it is blanked, and a
// memory channel (or COM) the Reading holds is forgotten with it; a VFO it
// holds stays known (the text showed a macro's name over it).
void blank_channel(Station& station);
