// The display form of a Reading: the frequency, mode and channel texts that
// the main screen, the plain lines and --status show. Made here only, from
// the Reading's values and the radio's own digits it carries.
#pragma once

#include "state/radio_state.h"

struct StatusTexts {
  char freq[sizeof(RadioState::freq_text)];
  char mode[sizeof(RadioState::mode_text)];
  char channel[sizeof(RadioState::channel_text)];
};

// Nine characters, or nine blanks when the radio did not say.
void frequency_text(const FrequencyDigits& digits, char (&text)[sizeof(RadioState::freq_text)]);
// Four characters: the mode's name, or four blanks for none.
const char* mode_text(ReportedMode mode, bool narrow);
// Eight characters at most (nine for a three-digit channel with a blank
// after it): " VFO-A  ", "MEMO 12 ", or eight blanks when the radio does
// not say.
void channel_text(const Channel& channel, const ChannelDigits& digits, char (&text)[sizeof(RadioState::channel_text)]);

StatusTexts display_form(const Reading& reading);
