// Kenwood wire format: ASCII commands ending in ';', and the decoding of
// the 38-character "IF;" status reply. Pure functions, no I/O.
#pragma once
#include <cstdint>

#include "state/values.h"

namespace kenwood {

struct Command {
  char text[16];
  int length;
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(text); }
};

// "F%c00%03u%03u%02u0;": the frequency in hertz as 11 digits on VFO `vfo`
// ('A' or 'B'), to 10 Hz and below 1000 MHz.
Command freq_command(char vfo, Frequency frequency);
// "MD%c;"
Command mode_command(char kenwood_char);
// "FN2;MC1%02x;" with the low byte of `bcd_channel`, the channel's digits as
// nibbles: the walk down past a refused channel counts in those nibbles.
Command memory_command(uint16_t bcd_channel);
// "FN0;" for 'A', "FN1;" for 'B'.
Command vfo_command(char letter);
// "MS1;"/"MS0;" in memory operation, "SC1;"/"SC0;" otherwise.
Command scan_command(bool start, bool memory);
Command status_request();  // "IF;"

constexpr int kStatusReplyLength = 38;

// An answer ends in ';'.
bool answer_complete(const uint8_t* bytes, int length);
// The whole "IF;" answer: "IF", 35 characters, ';' (an echo of the request
// is none).
bool is_status_reply(const uint8_t* bytes, int length);

// What a reply of `length` bytes tells; anything but a whole status reply
// tells nothing (the display is blank).
Reading decode_status(const uint8_t* reply, int length);

}  // namespace kenwood
