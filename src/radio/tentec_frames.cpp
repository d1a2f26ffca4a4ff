#include "radio/tentec_frames.h"

#include <cstdio>

namespace tentec {

namespace {

uint8_t digit(uint32_t value, int place) { return static_cast<uint8_t>(decimal_digit(value, place)); }

// Reply positions.
constexpr int kModePos = 7;
constexpr int kStatePos = 9;
constexpr int kChannelPos = 11;

constexpr uint8_t kVfoA = 0x08, kVfoB = 0x04, kMemory = 0x10;
constexpr uint8_t kModeMask = 0x7F;  // bit 7 carries no mode

const CodeText kModes[] = {
    {0x01, "TUNE"}, {0x02, "CW  "}, {0x04, "USB "}, {0x08, "LSB "},
    {0x10, "AM  "}, {0x20, "FM  "}, {0x40, "RTTY"}, {0, nullptr},
};

}  // namespace

Run freq_run(Frequency frequency) {
  const uint32_t hz = frequency.hz();
  return {{digit(hz, 7), digit(hz, 6), kFreqPoint, digit(hz, 5), digit(hz, 4), digit(hz, 3), digit(hz, 2),
           digit(hz, 1), kFreqEnd},
          9};
}

Run memory_run(uint16_t channel) { return {{kMemoryRecall, digit(channel, 1), digit(channel, 0)}, 3}; }

StatusTexts decode_status(const uint8_t* r, int length) {
  StatusTexts t = blank_status_texts();
  if (r == nullptr || length < kStatusReplyLength) return t;
  // Digit values become ASCII digits by setting bits 0x30; leading zeros stay.
  const int layout[9] = {0, 1, -1, 2, 3, 4, -1, 5, 6};
  for (int i = 0; i < 9; ++i) t.freq[i] = layout[i] < 0 ? '.' : static_cast<char>(r[layout[i]] | 0x30);
  t.freq[9] = '\0';
  set_text(t.mode, text_for_code(kModes, r[kModePos] & kModeMask, "    "));
  uint8_t state = r[kStatePos];
  if (state & kVfoA) {
    set_text(t.channel, " VFO-A  ");
    t.vfo_letter = 'A';
  } else if (state & kVfoB) {
    set_text(t.channel, " VFO-B  ");
    t.vfo_letter = 'B';
  } else if (state & kMemory) {
    std::snprintf(t.channel, sizeof t.channel, "MEMO %02X", r[kChannelPos]);
  }
  return t;
}

}  // namespace tentec
