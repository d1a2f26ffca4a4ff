/*
 * Turns the digits and codes of a radio's reply into the fields of a Reading. A decoder starts
 * from zero_digits, fills in the places its reply carries and hands the result to put_frequency,
 * which keeps the characters and derives the hertz from them. Modes go through a table lookup, and
 * memory channels pass as ChannelDigits to put_memory.
 */
#include "radio/decoding.h"

#include <cstdio>

char nibble_char(unsigned nibble, bool upper_case) {
  nibble &= 0x0F;
  if (nibble < 10) return static_cast<char>('0' + nibble);
  return static_cast<char>((upper_case ? 'A' : 'a') + (nibble - 10));
}

void put_bcd_byte(FrequencyDigits& d, int high, uint8_t byte, bool upper_case) {
  d.at(high) = nibble_char(byte >> 4, upper_case);
  // nibble_char masks off the high nibble, so the whole byte can be passed.
  d.at(high - 1) = nibble_char(byte, upper_case);
}

FrequencyDigits zero_digits(FrequencyLayout layout) {
  FrequencyDigits d;
  for (char& c : d.digit) c = '0';
  d.layout = layout;
  return d;
}

FrequencyDigits digits_of(uint64_t hz, FrequencyLayout layout) {
  FrequencyDigits d = zero_digits(layout);
  for (int p = 0; p < FrequencyDigits::kPlaces && hz != 0; ++p, hz /= 10) d.at(p) = static_cast<char>('0' + hz % 10);
  return d;
}

void put_frequency(Reading& r, const FrequencyDigits& digits) {
  r.frequency_digits = digits;
  // Set before the digits are checked: a non-decimal one still shows, and only the hertz are given
  // up.
  r.frequency_digits.said = true;
  uint64_t hz = 0;
  for (char c : digits.digit) {
    if (c < '0' || c > '9') {
      r.frequency = Frequency();
      return;
    }
    hz = hz * 10 + static_cast<unsigned>(c - '0');
  }
  // The sum is 64 bits wide because the digits can exceed a uint32_t; such a value gives the
  // default Frequency, as a non-decimal digit does.
  r.frequency = hz <= UINT32_MAX ? Frequency(static_cast<uint32_t>(hz)) : Frequency();
}

void put_mode(Reading& r, std::span<const ModeCode> table, int code) {
  r.mode = ReportedMode::none;
  r.narrow = false;
  for (const ModeCode& m : table) {
    if (m.code == code) {
      r.mode = m.mode;
      r.narrow = m.narrow;
      return;
    }
  }
}

ChannelDigits channel_digits(const char* text, bool blank_after) {
  ChannelDigits d;
  for (; d.count < 3 && text[d.count] != '\0'; ++d.count) d.digit[d.count] = text[d.count];
  d.blank_after = blank_after;
  return d;
}

ChannelDigits decimal_channel_digits(unsigned number, bool blank_after) {
  char digits[4];
  // The remainder keeps the text to three digits and the NUL: 1234 gives "234", 1005 gives "5".
  std::snprintf(digits, sizeof digits, "%u", number % 1000);
  return channel_digits(digits, blank_after);
}

void put_memory(Reading& r, const ChannelDigits& digits) {
  unsigned number = 0;
  // Stops at the first non-decimal character: "1a" is channel 1, and no leading digit at all gives
  // 0.
  for (int i = 0; i < digits.count && digits.digit[i] >= '0' && digits.digit[i] <= '9'; ++i) {
    number = number * 10 + static_cast<unsigned>(digits.digit[i] - '0');
  }
  r.channel = Channel::memory_channel(static_cast<uint16_t>(number));
  r.channel_digits = digits;
}
