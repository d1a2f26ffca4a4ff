// The operating state shared by the commands, the status poll and the
// screen. Frequency words hold decimal digits as hexadecimal nibbles
// (14.250.00 MHz is 0x014, 0x250, 0x00).
#pragma once
#include <cstdint>

#include "state/values.h"

struct SerialPort;

struct RadioState {
  uint16_t freq_mhz;
  uint16_t freq_khz;
  uint16_t freq_hz;         // hundreds and tens of hertz
  uint16_t vfo_letter;      // 'A', 'B', or 0 when no VFO is known to be selected
  uint16_t memory_channel;  // digits as nibbles
  uint16_t mode_index;      // into the mode table
  // What the status poll last read, updated by what the commands have sent
  // since (radio/reading.h).
  Reading reading;
  // The display form of the reading, which every front end shows; the
  // channel field also shows a macro's name after its run.
  char freq_text[9 + 1];
  char mode_text[4 + 1];
  char channel_text[9 + 1];
  uint16_t four_byte_freq;       // model flag
  uint16_t single_vfo_receiver;  // model flag
  uint16_t radio_changed;
  uint16_t program_ran;
  uint16_t channel_hold;
  SerialPort* port;
};

// Copies `text` into a display text of `size` bytes, cut to fit.
template <int N>
void set_text(char (&field)[N], const char* text) {
  int i = 0;
  for (; i < N - 1 && text[i] != '\0'; ++i) field[i] = text[i];
  field[i] = '\0';
}
