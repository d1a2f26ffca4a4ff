#include "radio/civ_frames.h"

#include <cstdio>
#include <cstring>

namespace civ {

namespace {

void put_header(Frame& f, uint8_t address, uint8_t command) {
  f.bytes[0] = kPreamble;
  f.bytes[1] = kPreamble;
  f.bytes[kToPos] = address;
  f.bytes[kFromPos] = kController;
  f.bytes[kCommandPos] = command;
  f.length = kDataPos;
}

void put(Frame& f, uint8_t byte) { f.bytes[f.length++] = byte; }

struct ModeName {
  uint8_t code;
  const char* text;
};

// Mode bytes of the read-mode reply. 05 followed by 00 reads as SSB, and
// followed by anything else (a filter byte, or the FD) as FM.
const ModeName kModeNames[] = {
    {0x00, "LSB "}, {0x01, "USB "}, {0x02, "AM  "}, {0x03, "CW  "}, {0x04, "RTTY"},
};
constexpr uint8_t kModeFmOrSsb = 0x05;

}  // namespace

Frame command_frame(uint8_t address, uint8_t command) {
  Frame f;
  put_header(f, address, command);
  put(f, kEndOfMessage);
  return f;
}

Frame command_frame(uint8_t address, uint8_t command, uint8_t data) {
  Frame f;
  put_header(f, address, command);
  put(f, data);
  put(f, kEndOfMessage);
  return f;
}

Frame frequency_frame(uint8_t address, Frequency frequency, bool four_byte) {
  // Packed BCD, least significant byte first: 10 Hz|1 Hz, 1 kHz|100 Hz,
  // 100 kHz|10 kHz, 10 MHz|1 MHz, 1 GHz|100 MHz. The program tunes in
  // steps of 10 Hz: the units of hertz go as 0, and so does the 1 GHz digit
  // (three MHz digits are all a frequency has).
  const uint32_t hz = frequency.hz();
  Frame f;
  put_header(f, address, kSetFrequency);
  put(f, static_cast<uint8_t>(decimal_digit(hz, 1) << 4));
  put(f, bcd_pair(hz, 3));
  put(f, bcd_pair(hz, 5));
  put(f, bcd_pair(hz, 7));
  if (!four_byte) put(f, static_cast<uint8_t>(decimal_digit(hz, 8)));
  put(f, kEndOfMessage);
  return f;
}

bool ends_with_reply(const uint8_t* bytes, int length, uint8_t address) {
  if (length < kDataPos + 1 || bytes[length - 1] != kEndOfMessage) return false;
  for (int start = length - (kDataPos + 1); start >= 0; --start) {
    const uint8_t* f = bytes + start;
    if (f[0] == kPreamble && f[1] == kPreamble && f[kToPos] == kController && f[kFromPos] == address) return true;
    if (f[0] == kEndOfMessage) return false;  // the frame before
  }
  return false;
}

void put_request(ReplyBuffer& buffer, uint8_t address, uint8_t command) {
  Frame f = command_frame(address, command);
  std::memcpy(buffer.data(), f.data(), static_cast<size_t>(f.length));
}

void frequency_text(const ReplyBuffer& b, bool four_byte, char (&text)[10]) {
  unsigned p5 = b[5], p6 = b[6], p7 = b[7], p8 = b[8];
  unsigned p9 = four_byte ? 0 : b[9];
  unsigned mhz = ((p9 & 0x0F) << 8) | p8;
  unsigned khz = (p7 << 4) | (p6 >> 4);
  unsigned hz = ((p6 & 0x0F) << 4) | (p5 >> 4);
  // From 100 MHz on there is room for one digit after the kHz: the cut to
  // nine characters keeps the hundreds of hertz, or the tens when the
  // hundreds digit is 0 (the number is printed without leading zeros).
  char full[32];
  if (p9 != 0) {
    std::snprintf(full, sizeof full, "%3x.%03x.%01x", mhz, khz, hz);
  } else {
    std::snprintf(full, sizeof full, "%2x.%03x.%02x", mhz, khz, hz);
  }
  // Both formats give at least nine characters.
  std::memcpy(text, full, 9);
  text[9] = '\0';
}

bool mode_text(const ReplyBuffer& b, char (&text)[5]) {
  uint8_t mode = b[5];
  for (const ModeName& m : kModeNames) {
    if (m.code == mode) {
      std::memcpy(text, m.text, 5);
      return true;
    }
  }
  if (mode == kModeFmOrSsb) {
    std::memcpy(text, b[6] == 0x00 ? "SSB " : "FM  ", 5);
    return true;
  }
  std::memcpy(text, "    ", 5);
  return false;
}

}  // namespace civ
