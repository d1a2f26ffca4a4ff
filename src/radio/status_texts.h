// The three display texts a status reply decodes into, kept apart from the
// operating state so that a decoder is a plain function of the reply bytes.
#pragma once
#include <cstdint>

#include "state/radio_state.h"

struct StatusTexts {
  char freq[sizeof(RadioState::freq_text)];
  char mode[sizeof(RadioState::mode_text)];
  char channel[sizeof(RadioState::channel_text)];
  // The VFO the reply names ('A' or 'B'); 0 when the reply does not say,
  // which leaves the operating state's letter as it is.
  uint16_t vfo_letter;
};

// Nine, four and eight spaces: what a missing or short reply shows.
StatusTexts blank_status_texts();

// Puts the texts (and a named VFO letter) into radio_state.
void show_status_texts(const StatusTexts& texts);

// Whether the channel text shows a VFO; the text is searched only within
// its own field, terminated or not.
bool channel_shows_vfo();

// The frequency text a front end showed last (9 blanks at start).
using ShownFrequency = char[sizeof(RadioState::freq_text) + 1];

// What each front end does as it shows the frequency text: when `text`
// differs from the one it showed last (`last`, updated), a channel text
// that shows no VFO and that its command did not hold (a memory channel
// stepped to, a macro's name) no longer says where the radio is, and is
// blanked. A hold lasts for one showing.
void follow_frequency_text(const char* text, ShownFrequency& last);

// What a command has just sent to the radio is the newest the program
// knows until the next poll reads the radio back: the frequency text (from
// radio_state's frequency words) and the mode text (from its mode index),
// for the display, the step keys and the network clients' gets. A command
// whose last frame did not reach the radio shows nothing.
void show_frequency_sent();
void show_mode_sent();

// The text for `code` in a table of (code, text) pairs ending in a null text;
// `otherwise` when the code is not there.
struct CodeText {
  int code;
  const char* text;
};
const char* text_for_code(const CodeText* table, int code, const char* otherwise);
