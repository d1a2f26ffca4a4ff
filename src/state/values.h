// The values that travel between the front ends, the command layer and the
// radio families: a frequency, a mode, a VFO or memory channel, and what the
// status poll read back from the radio (a Reading). Command text is parsed
// into these once; everything after the parse passes them as they are.
#pragma once
#include <compare>
#include <cstdint>

#include "state/shown_digits.h"

// A frequency in hertz. The radios take 10 Hz steps at best: each family's
// frame carries the digits it has room for.
class Frequency {
 public:
  constexpr Frequency() = default;
  explicit constexpr Frequency(uint32_t hz) : hz_(hz) {}
  constexpr uint32_t hz() const { return hz_; }
  friend constexpr auto operator<=>(Frequency, Frequency) = default;

 private:
  uint32_t hz_ = 0;
};

// The decimal digit of `value` at 10^place (place 0: the units).
constexpr unsigned decimal_digit(uint32_t value, int place) {
  for (int i = 0; i < place; ++i) value /= 10;
  return value % 10;
}

// The decimal digits of `value` at 10^high_place and 10^(high_place - 1)
// as one byte of packed BCD, the higher in the high nibble.
constexpr uint8_t bcd_pair(uint32_t value, int high_place) {
  return static_cast<uint8_t>(decimal_digit(value, high_place) << 4 | decimal_digit(value, high_place - 1));
}

// Packed BCD: the decimal digits of `value` as nibbles (12 is 0x12), as the
// radios' frames and the operating state's words hold them; eight digits at
// most, higher ones are dropped.
constexpr uint32_t bcd(uint32_t value) {
  uint32_t nibbles = 0;
  for (int shift = 0; value != 0 && shift < 32; value /= 10, shift += 4) nibbles |= (value % 10) << shift;
  return nibbles;
}

// The operating modes the program sets, in the order of the mode table
// (radio/modes.h), whose row for each holds every family's code for it.
enum class Mode : uint8_t { am, fm, cw, lsb, usb };
constexpr int kModeCount = 5;

// A mode as a radio reports it: the five the program sets, in the order of
// Mode, and those only the radio's own keys select. Two name what a reply
// leaves open or names its own way: ssb a sideband the reply does not tell
// (a CI-V mode 05 with a 00 after it), fsk the RTTY of a Kenwood radio,
// which calls it FSK.
enum class ReportedMode : uint8_t { am, fm, cw, lsb, usb, rtty, packet, tune, ssb, fsk, none };

// One of the radio's two VFOs, by the letter the operator knows it by.
enum class Vfo : char { a = 'A', b = 'B' };

// Where the radio is tuned: one of its VFOs, or a memory channel.
struct Channel {
  // com: the Kenwood radios' COM function, neither VFO nor a memory; vfo:
  // the VFO of a receiver that has only one.
  enum class Kind : uint8_t { none, vfo_a, vfo_b, memory, com, vfo };
  Kind kind = Kind::none;  // none: the radio does not say
  uint16_t memory = 0;     // the channel number (12 is twelve) when kind is memory

  static constexpr Channel of(Vfo v) { return {v == Vfo::b ? Kind::vfo_b : Kind::vfo_a, 0}; }
  static constexpr Channel memory_channel(uint16_t number) { return {Kind::memory, number}; }
  friend constexpr bool operator==(const Channel&, const Channel&) = default;
};

// What the status poll read from the radio, for every front end to show or
// answer from.
struct Reading {
  Frequency frequency;                    // 0 Hz: the radio did not say
  ReportedMode mode = ReportedMode::none;
  bool narrow = false;                    // the mode's narrow filter (CWN, USBN)
  Channel channel;
  // The radio's own digits of the frequency and the memory channel, which
  // the display shows (state/shown_digits.h says why).
  FrequencyDigits frequency_digits;
  ChannelDigits channel_digits;
  // As the radio tells it (a Kenwood reply does); false where it does not.
  bool scanning = false;
  uint64_t read_us = 0;  // the machine's clock when it was read, in microseconds
  // Read back from the radio by the poll at read_us; false while it holds
  // only what the commands sent since (not yet read back), or when the
  // radio did not answer.
  bool fresh = false;
};
