// The radio's own digits in a Reading: what the display shows of the
// frequency and the memory channel.
//
// The display shows the digits the radio sent rather than a number printed
// from the values read out of them. A garbled reply then shows as garbled
// (a letter where a digit belongs, which the large digits refuse) and never
// as some other, plausible frequency; and each family's replies keep the
// layout they have always had on this display. The values themselves (the
// frequency in hertz, the channel number) are the Reading's own fields.
#pragma once
#include <cstdint>

// Where the families' layouts of the nine-character frequency text differ.
// The text is the MHz, '.', the three kHz digits, '.', then below 100 MHz
// two MHz digits and the hundreds and tens of hertz, from 100 MHz on three
// MHz digits and one digit of hertz.
struct FrequencyLayout {
  // Below 10 MHz the tens of MHz show as "0" ("07.050.00") rather than as a
  // blank (" 7.050.00").
  bool zero_below_10mhz = false;
  // A 1 GHz digit alone (0 hundreds of MHz) asks for three MHz digits too;
  // the 1 GHz digit itself is never shown.
  bool gigahertz_widens = false;
  // With three MHz digits the one digit of hertz is the tens when the
  // hundreds are 0 (a CI-V reply's hertz byte printed without its zero).
  bool tens_for_hundreds = false;
};

// The frequency as the radio's digits came, 10 GHz down to 1 Hz.
struct FrequencyDigits {
  static constexpr int kPlaces = 11;
  // false: the radio did not say (no reply, a short one): the display is
  // blank.
  bool said = false;
  // digit[kPlaces - 1 - p] is the digit of 10^p: '0' to '9', or what the
  // radio sent in a digit's place; '0' where its reply has no such digit.
  char digit[kPlaces] = {};
  FrequencyLayout layout;

  char at(int power) const { return digit[kPlaces - 1 - power]; }
  char& at(int power) { return digit[kPlaces - 1 - power]; }
};

// A memory channel's number as the radio's display form gives it, shown
// after "MEMO ": at least two places wide, left-aligned.
struct ChannelDigits {
  char digit[3] = {};
  uint8_t count = 0;
  // A blank follows the number (the Kenwood and FT-757 texts, eight wide).
  bool blank_after = false;
};
