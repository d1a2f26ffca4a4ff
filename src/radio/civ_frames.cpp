#include "radio/civ_frames.h"

#include <cstring>

#include "radio/decoding.h"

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

// Mode bytes of the read-mode reply. 05 followed by 00 reads as SSB, and
// followed by anything else (a filter byte, or the FD) as FM.
const ModeCode kModes[] = {
    {0x00, ReportedMode::lsb, false}, {0x01, ReportedMode::usb, false},  {0x02, ReportedMode::am, false},
    {0x03, ReportedMode::cw, false},  {0x04, ReportedMode::rtty, false},
};
constexpr uint8_t kModeFmOrSsb = 0x05;

// Nibbles above 9 show as lower-case letters. From 100 MHz on, and with a
// 1 GHz digit, three MHz digits are shown (the 1 GHz digit is not), and
// the one digit of hertz is the first of the hertz byte printed without
// its leading zero: the hundreds, or the tens when the hundreds are 0.
constexpr FrequencyLayout kLayout{.zero_below_10mhz = false, .gigahertz_widens = true, .tens_for_hundreds = true};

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

int frequency_reply_length(bool four_byte) { return kDataPos + (four_byte ? 4 : 5) + 1; }

bool ends_with_reply(const uint8_t* bytes, int length, uint8_t address, bool four_byte) {
  if (length < kDataPos + 1 || bytes[length - 1] != kEndOfMessage) return false;
  for (int start = length - (kDataPos + 1); start >= 0; --start) {
    const uint8_t* f = bytes + start;
    if (f[0] == kPreamble && f[1] == kPreamble && f[kToPos] == kController && f[kFromPos] == address) {
      // A frequency field of the other width is another model's: its
      // digits would read one byte shifted.
      return f[kCommandPos] != kReadFrequency || length - start == frequency_reply_length(four_byte);
    }
    if (f[0] == kEndOfMessage) return false;  // the frame before
  }
  return false;
}

void put_request(ReplyBuffer& buffer, uint8_t address, uint8_t command) {
  Frame f = command_frame(address, command);
  std::memcpy(buffer.data(), f.data(), static_cast<size_t>(f.length));
}

Reading frequency_reading(const ReplyBuffer& b, bool four_byte) {
  // Packed BCD, least significant byte first: position 5 holds the tens and
  // units of hertz, 9 the 1 GHz and 100 MHz digits.
  FrequencyDigits d = zero_digits(kLayout);
  for (int i = 0; i < (four_byte ? 4 : 5); ++i) put_bcd_byte(d, 2 * i + 1, b[kDataPos + i], false);
  Reading r;
  put_frequency(r, d);
  return r;
}

Reading mode_reading(const ReplyBuffer& b) {
  Reading r;
  uint8_t mode = b[5];
  if (mode == kModeFmOrSsb) {
    r.mode = b[6] == 0x00 ? ReportedMode::ssb : ReportedMode::fm;
  } else {
    put_mode(r, kModes, mode);
  }
  return r;
}

}  // namespace civ
