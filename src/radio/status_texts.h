// The display texts in radio_state beyond what the Reading makes of them
// (radio/reading.h): the channel text following the frequency as each
// front end shows it.
#pragma once

#include "state/radio_state.h"

class Station;

// Whether the channel text shows a VFO; the text is searched only within
// its own field, terminated or not.
bool channel_shows_vfo(Station& station);

// The frequency text a front end showed last (9 blanks at start).
using ShownFrequency = char[sizeof(RadioState::freq_text) + 1];

// What each front end does as it shows the frequency text: when `text`
// differs from the one it showed last (`last`, updated), a channel text
// that shows no VFO and that its command did not hold (a memory channel
// stepped to, a macro's name) no longer says where the radio is, and is
// blanked. A hold lasts for one showing.
void follow_frequency_text(Station& station, const char* text, ShownFrequency& last);
