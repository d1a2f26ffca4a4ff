#include "radio/tentec_frames.h"

#include <cstdio>

#include "radio/decoding.h"

namespace tentec {

namespace {

uint8_t digit(uint32_t value, int place) { return static_cast<uint8_t>(decimal_digit(value, place)); }

// Reply positions.
constexpr int kModePos = 7;
constexpr int kStatePos = 9;
constexpr int kChannelPos = 11;

constexpr uint8_t kVfoA = 0x08, kVfoB = 0x04, kMemory = 0x10;
constexpr uint8_t kModeMask = 0x7F;  // bit 7 carries no mode

const ModeCode kModes[] = {
    {0x01, ReportedMode::tune, false}, {0x02, ReportedMode::cw, false}, {0x04, ReportedMode::usb, false},
    {0x08, ReportedMode::lsb, false},  {0x10, ReportedMode::am, false}, {0x20, ReportedMode::fm, false},
    {0x40, ReportedMode::rtty, false},
};

// Two MHz digits, the zero of the tens of MHz shown.
constexpr FrequencyLayout kLayout{.zero_below_10mhz = true};

}  // namespace

Run freq_run(Frequency frequency) {
  const uint32_t hz = frequency.hz();
  return {{digit(hz, 7), digit(hz, 6), kFreqPoint, digit(hz, 5), digit(hz, 4), digit(hz, 3), digit(hz, 2),
           digit(hz, 1), kFreqEnd},
          9};
}

Run memory_run(uint16_t channel) { return {{kMemoryRecall, digit(channel, 1), digit(channel, 0)}, 3}; }

Reading decode_status(const uint8_t* r, int length) {
  Reading t;
  if (r == nullptr || length < kStatusReplyLength) return t;
  // Digit values become ASCII digits by setting bits 0x30: 10 MHz down to
  // 10 Hz at positions 0 to 6; leading zeros stay.
  FrequencyDigits d = zero_digits(kLayout);
  for (int i = 0; i < 7; ++i) d.at(7 - i) = static_cast<char>(r[i] | 0x30);
  put_frequency(t, d);
  put_mode(t, kModes, r[kModePos] & kModeMask);
  uint8_t state = r[kStatePos];
  if (state & kVfoA) {
    t.channel = Channel::of(Vfo::a);
  } else if (state & kVfoB) {
    t.channel = Channel::of(Vfo::b);
  } else if (state & kMemory) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", r[kChannelPos]);
    put_memory(t, channel_digits(digits, false));
  }
  return t;
}

}  // namespace tentec
