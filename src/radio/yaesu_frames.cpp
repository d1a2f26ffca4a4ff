#include "radio/yaesu_frames.h"

#include "radio/decoding.h"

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
const ModeCode kFt747Modes[] = {
    {0x01, ReportedMode::fm, false}, {0x02, ReportedMode::am, false}, {0x04, ReportedMode::cw, false},
    {0x08, ReportedMode::usb, false}, {0x10, ReportedMode::lsb, false},
    {0x81, ReportedMode::fm, true}, {0x82, ReportedMode::am, true}, {0x84, ReportedMode::cw, true},
    {0x88, ReportedMode::usb, true}, {0x90, ReportedMode::lsb, true},
};
const ModeCode kFt757Modes[] = {
    {0, ReportedMode::lsb, false}, {1, ReportedMode::usb, false}, {2, ReportedMode::cw, false},
    {3, ReportedMode::cw, true},   {4, ReportedMode::am, false},  {5, ReportedMode::fm, false},
};
const ModeCode kFt990Modes[] = {
    {0, ReportedMode::lsb, false}, {1, ReportedMode::usb, false},  {2, ReportedMode::cw, false},
    {3, ReportedMode::am, false},  {4, ReportedMode::fm, false},   {5, ReportedMode::rtty, false},
    {6, ReportedMode::packet, false},
};
// clang-format on

// The FT-747 and FT-757 digits are BCD nibbles, above 9 shown as upper-case
// letters, a zero tens of MHz as a blank; the FT-990 and FT-1000 send a
// binary number, shown with its leading zero.
constexpr FrequencyLayout kBcdLayout{};
constexpr FrequencyLayout kFt990Layout{.zero_below_10mhz = true};

void vfo_channel(Reading& r, bool vfo_b) { r.channel = Channel::of(vfo_b ? Vfo::b : Vfo::a); }

// A channel number as the FT-747 and FT-990 show it: decimal, no blank
// after it.
void decimal_channel(Reading& r, uint8_t number) { put_memory(r, decimal_channel_digits(number, false)); }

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

Reading decode_ft747(const uint8_t* r, int length) {
  Reading t;
  if (r == nullptr || length < kFt747Short) return t;
  // Position 2: tens and units of MHz; 3: hundreds and tens of kHz; 4: units
  // of kHz and hundreds of hertz; 5 (high nibble): tens of hertz.
  FrequencyDigits d = zero_digits(kBcdLayout);
  put_bcd_byte(d, 7, r[2], true);
  put_bcd_byte(d, 5, r[3], true);
  put_bcd_byte(d, 3, r[4], true);
  d.at(1) = nibble_char(r[5] >> 4, true);
  put_frequency(t, d);
  if (length > kFt747ModePos) put_mode(t, kFt747Modes, r[kFt747ModePos]);
  if (r[0] & kFt747Memory) {
    decimal_channel(t, r[kFt747ChannelPos]);
  } else {
    vfo_channel(t, r[0] & kFt747VfoB);
  }
  return t;
}

Reading decode_ft757(const uint8_t* r, int length) {
  Reading t;
  if (r == nullptr || length < kFt757Read) return t;
  // Bytes 5 to 8 hold the frequency as packed BCD, least significant first,
  // laid out as in the set-frequency block: 5 hundreds and tens of hertz,
  // 6 tens and units of kHz, 7 units of MHz and hundreds of kHz, 8 hundreds
  // and tens of MHz.
  FrequencyDigits d = zero_digits(kBcdLayout);
  put_bcd_byte(d, 2, r[5], true);
  put_bcd_byte(d, 4, r[6], true);
  put_bcd_byte(d, 6, r[7], true);
  put_bcd_byte(d, 8, r[8], true);
  put_frequency(t, d);
  put_mode(t, kFt757Modes, r[9]);
  if (r[0] & kFt757Memory) {
    // The channel is one digit, at position 4; a blank follows it.
    put_memory(t, ChannelDigits{{static_cast<char>('0' + r[4])}, 1, true});
  } else {
    vfo_channel(t, r[0] & kFt757VfoB);
  }
  return t;
}

Reading decode_ft990(const uint8_t* r, int length) {
  Reading t;
  if (r == nullptr || length < kFt990Read) return t;
  // Positions 5-7: the frequency in units of 10 Hz, most significant first.
  unsigned long tens_of_hz = (static_cast<unsigned long>(r[5]) << 16) | (r[6] << 8) | r[7];
  put_frequency(t, digits_of(tens_of_hz * 10, kFt990Layout));
  put_mode(t, kFt990Modes, r[11]);
  if (r[1] & kFt990Memory) {
    decimal_channel(t, r[3]);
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
