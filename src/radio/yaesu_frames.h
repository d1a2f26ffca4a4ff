// Yaesu wire format: five-byte command blocks (four parameter bytes, then
// the opcode) and the status blocks of the three variants. Pure functions.
#pragma once
#include <array>
#include <cstdint>

#include "radio/modes.h"
#include "state/values.h"

namespace yaesu {

using Block = std::array<uint8_t, 5>;

// Frequency in packed BCD, least significant byte first, 10 Hz resolution:
// 14.250.00 goes as 00 50 42 01 0A.
Block freq_block(Frequency frequency);
Block mode_block(uint8_t mode_code);   // 00 00 00 code 0C
Block memory_block(uint16_t channel);  // 00 00 00 channel 02: its two low digits in BCD
Block vfo_block(char letter);          // 00 00 00 00|01 05
Block status_request();                // 00 00 00 00 10

// What a status block of `length` bytes tells; a short one tells nothing
// (the display is blank).
Reading decode_ft747(const uint8_t* reply, int length);
Reading decode_ft757(const uint8_t* reply, int length);
Reading decode_ft990(const uint8_t* reply, int length);

// What differs between the variants, chosen by the low byte of the radio
// code: 3 FT-747 (and SB-1400), 4 FT-757, 5 and 6 FT-990/FT-1000.
struct Variant {
  uint8_t low_byte;
  uint8_t ModeEntry::*mode_code;
  int status_wait_ms;
  int status_read;           // bytes read at most
  bool every_fourth_second;  // polled only while the seconds are a multiple of 4
  Reading (*decode)(const uint8_t* reply, int length);
};

// The variant for this low byte of the radio code, or nullptr.
const Variant* find_variant(uint8_t low_byte);

}  // namespace yaesu
