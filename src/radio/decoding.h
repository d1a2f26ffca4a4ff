// What the families' status decoders share: putting a reply's digits and
// codes into a Reading. Pure functions, no I/O.
#pragma once
#include <cstdint>
#include <span>

#include "state/values.h"

// The character of a digit nibble: '0' to '9', and above 9 the hexadecimal
// letter in the case the family's decoding has always shown.
char nibble_char(unsigned nibble, bool upper_case);

// Puts the two nibbles of a packed-BCD byte at the places of 10^high and
// 10^(high - 1).
void put_bcd_byte(FrequencyDigits& digits, int high, uint8_t byte, bool upper_case);

// The frequency digits with every place '0' and the given layout, for a
// decoder to fill in the places its reply carries.
FrequencyDigits zero_digits(FrequencyLayout layout);

// The frequency digits of a whole number of hertz.
FrequencyDigits digits_of(uint64_t hz, FrequencyLayout layout);

// Sets the Reading's frequency from the radio's digits: the digits for the
// display, and the frequency in hertz when every digit is a decimal one
// (else 0 Hz: the radio did not say one).
void put_frequency(Reading& reading, const FrequencyDigits& digits);

// A mode code of a family's reply.
struct ModeCode {
  int code;
  ReportedMode mode;
  bool narrow;
};

// Sets the Reading's mode from `code`; a code not in the table is none.
void put_mode(Reading& reading, std::span<const ModeCode> table, int code);

// The channel digits of a text of at most three characters.
ChannelDigits channel_digits(const char* text, bool blank_after);
// The decimal digits of a channel number, of which three places at most
// are shown.
ChannelDigits decimal_channel_digits(unsigned number, bool blank_after);

// Sets the Reading's channel to the memory channel these digits show; its
// number is that of their leading decimal digits.
void put_memory(Reading& reading, const ChannelDigits& digits);
