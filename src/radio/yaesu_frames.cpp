#include "radio/yaesu_frames.h"

#include <cstdio>

namespace yaesu {

namespace {

enum Opcode : uint8_t {
  kRecallMemory = 0x02,
  kSelectVfo = 0x05,
  kSetFrequency = 0x0A,
  kSetMode = 0x0C,
  kStatus = 0x10,
};

Block block(uint8_t parameter, Opcode opcode) { return {0x00, 0x00, 0x00, parameter, opcode}; }

// Status flags.
constexpr uint8_t kFt747Memory = 0x10, kFt747VfoB = 0x08;
constexpr uint8_t kFt757Memory = 0x10, kFt757VfoB = 0x08;
constexpr uint8_t kFt990VfoB = 0x02, kFt990Memory = 0x40;

// The FT-747 block is read to 23 bytes, its mode flags in the last one; a
// reply of 22 is still full enough for frequency and channel.
constexpr int kFt747Read = 23, kFt747Short = 22, kFt747ModePos = 22, kFt747ChannelPos = 21;
constexpr int kFt757Read = 10;
constexpr int kFt990Read = 19;

// clang-format off
const CodeText kFt747Modes[] = {
    {0x01, "FM  "}, {0x02, "AM  "}, {0x04, "CW  "}, {0x08, "USB "}, {0x10, "LSB "},
    {0x81, "FMN "}, {0x82, "AMN "}, {0x84, "CWN "}, {0x88, "USBN"}, {0x90, "LSBN"}, {0, nullptr},
};
// clang-format on
const CodeText kFt757Modes[] = {
    {0, "LSB "}, {1, "USB "}, {2, "CW  "}, {3, "CWN "}, {4, "AM  "}, {5, "FM  "}, {0, nullptr},
};
const CodeText kFt990Modes[] = {
    {0, "LSB "}, {1, "USB "}, {2, "CW  "}, {3, "AM  "}, {4, "FM  "}, {5, "RTTY"}, {6, "PKT "}, {0, nullptr},
};

void vfo_channel(StatusTexts& t, bool vfo_b) { set_text(t.channel, vfo_b ? " VFO-B  " : " VFO-A  "); }

const Variant kVariants[] = {
    {3, &ModeEntry::ft747_code, 220, kFt747Read, false, decode_ft747},
    {4, &ModeEntry::ft757_code, 100, kFt757Read, false, decode_ft757},
    {5, &ModeEntry::ft990_code, 190, kFt990Read, true, decode_ft990},
    {6, &ModeEntry::ft990_code, 190, kFt990Read, true, decode_ft990},
};

}  // namespace

Block freq_block(Frequency frequency) {
  // Digit pairs from the tens of hertz up: 100|10 Hz, 10|1 kHz, 1 MHz|100
  // kHz, 100|10 MHz.
  const uint32_t hz = frequency.hz();
  return {bcd_pair(hz, 2), bcd_pair(hz, 4), bcd_pair(hz, 6), bcd_pair(hz, 8), kSetFrequency};
}

Block mode_block(uint8_t mode_code) { return block(mode_code, kSetMode); }
Block memory_block(uint16_t channel) { return block(static_cast<uint8_t>(bcd(channel % 100)), kRecallMemory); }
Block vfo_block(char letter) { return block(letter == 'B' ? 0x01 : 0x00, kSelectVfo); }
Block status_request() { return block(0x00, kStatus); }

StatusTexts decode_ft747(const uint8_t* r, int length) {
  StatusTexts t = blank_status_texts();
  if (r == nullptr || length < kFt747Short) return t;
  // Position 2: tens and units of MHz; 3: hundreds and tens of kHz; 4: units
  // of kHz and hundreds of hertz; 5 (high nibble): tens of hertz.
  std::snprintf(t.freq, sizeof t.freq, "%2X.%03X.%02X", r[2], (r[3] << 4) | (r[4] >> 4),
                ((r[4] & 0x0F) << 4) | (r[5] >> 4));
  set_text(t.mode, length > kFt747ModePos ? text_for_code(kFt747Modes, r[kFt747ModePos], "    ") : "    ");
  if (r[0] & kFt747Memory) {
    std::snprintf(t.channel, sizeof t.channel, "MEMO %-2d", r[kFt747ChannelPos]);
  } else {
    vfo_channel(t, r[0] & kFt747VfoB);
  }
  return t;
}

StatusTexts decode_ft757(const uint8_t* r, int length) {
  StatusTexts t = blank_status_texts();
  if (r == nullptr || length < kFt757Read) return t;
  // Bytes 5 to 8 hold the frequency as packed BCD, least significant first,
  // laid out as in the set-frequency block: 5 hundreds and tens of hertz,
  // 6 tens and units of kHz, 7 units of MHz and hundreds of kHz, 8 hundreds
  // and tens of MHz. The Hz field is two digits; from 100 MHz on the cut to
  // nine characters leaves the hundreds of hertz, as the other families show.
  unsigned mhz = (static_cast<unsigned>(r[8]) << 4) | (r[7] >> 4);
  unsigned khz = (static_cast<unsigned>(r[7] & 0x0F) << 8) | r[6];
  int width = (r[8] >> 4) != 0 ? 3 : 2;
  char text[32];
  std::snprintf(text, sizeof text, "%*X.%03X.%02X", width, mhz, khz, r[5]);
  set_text(t.freq, text);
  set_text(t.mode, text_for_code(kFt757Modes, r[9], "    "));
  if (r[0] & kFt757Memory) {
    set_text(t.channel, "MEMO    ");
    t.channel[5] = static_cast<char>('0' + r[4]);
  } else {
    vfo_channel(t, r[0] & kFt757VfoB);
  }
  return t;
}

StatusTexts decode_ft990(const uint8_t* r, int length) {
  StatusTexts t = blank_status_texts();
  if (r == nullptr || length < kFt990Read) return t;
  // Positions 5-7: the frequency in units of 10 Hz, most significant first.
  unsigned long tens_of_hz = (static_cast<unsigned long>(r[5]) << 16) | (r[6] << 8) | r[7];
  char d[16];
  std::snprintf(d, sizeof d, "%7.7lu", tens_of_hz);
  if (tens_of_hz < 10000000UL) {
    std::snprintf(t.freq, sizeof t.freq, "%.2s.%.3s.%.2s", d, d + 2, d + 5);
  } else {
    // From 100 MHz on the number has eight digits: three MHz digits and
    // the hundreds of hertz.
    std::snprintf(t.freq, sizeof t.freq, "%.3s.%.3s.%.1s", d, d + 3, d + 6);
  }
  set_text(t.mode, text_for_code(kFt990Modes, r[11], "    "));
  if (r[1] & kFt990Memory) {
    std::snprintf(t.channel, sizeof t.channel, "MEMO %-2d", r[3]);
  } else {
    vfo_channel(t, r[0] & kFt990VfoB);
  }
  return t;
}

const Variant* find_variant(uint8_t low_byte) {
  for (const Variant& v : kVariants) {
    if (v.low_byte == low_byte) return &v;
  }
  return nullptr;
}

}  // namespace yaesu
