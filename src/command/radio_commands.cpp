#include "command/radio_commands.h"

#include <cctype>
#include <cstring>

#include "command/reports.h"
#include "radio/family.h"
#include "radio/modes.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

// Above any channel a memory frame carries: a longer run of digits stops
// counting past this, a number that still fits the channel's 16 bits.
constexpr unsigned kChannelLimit = 999;

void skip_blanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

// One field of decimal digits after optional blanks, at least `min` and at
// most `max` of them, into `value`. Returns false (value untouched) when
// fewer than `min` are there.
bool scan_digit_field(const char*& p, int min, int max, uint32_t& value) {
  skip_blanks(p);
  uint32_t v = 0;
  int n = 0;
  while (n < max && std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + static_cast<uint32_t>(*p - '0');
    ++p;
    ++n;
  }
  if (n < min) return false;
  value = v;
  return true;
}

const FamilyOps& ops(Station& station) { return family_ops(station.settings.radio_code); }

// A text that named no value: its command's error.
template <typename T>
void run_parsed(Station& station, const Parsed<T>& parsed, void (*run)(Station&, T)) {
  if (!parsed) {
    report_error(station, parsed.error);
    return;
  }
  run(station, parsed.value);
}

}  // namespace

Parsed<Frequency> parse_frequency(const char* text) {
  // MHz.kHz.Hz: one to three MHz digits, exactly three kHz digits (every
  // form the step keys and the dialogs write has three: 14.25.00 is a
  // typing error, not 14.025.00) and one or two Hz digits. A field may
  // start with blanks (the step keys write the Hz field two wide); any
  // other character, a missing field or anything after the third is a
  // typing error, and tuning the part that reads would set a wrong
  // frequency.
  // The whole text has 8 to 10 characters, blanks included: a FREQ command
  // of 13 to 15. 1.000.0 and 7.050.5 are too short.
  const size_t length = std::strlen(text);
  if (length < 8 || length > 10) return {.error = kInvalidFrequency};
  uint32_t fields[3] = {};
  const int widths[3][2] = {{1, 3}, {3, 3}, {1, 2}};
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && *p++ != '.') return {.error = kInvalidFrequency};
    if (!scan_digit_field(p, widths[i][0], widths[i][1], fields[i])) return {.error = kInvalidFrequency};
  }
  skip_blanks(p);
  if (*p != '\0') return {.error = kInvalidFrequency};
  // The Hz field is the hundreds and tens of hertz, as written: 5 is 50 Hz
  // as 05 is.
  return {.value = Frequency(fields[0] * 1000000 + fields[1] * 1000 + fields[2] * 10)};
}

Parsed<Mode> parse_mode(const char* text) {
  std::optional<Mode> mode = find_mode(text);
  if (!mode) return {.error = kUnknownMode};
  return {.value = *mode};
}

// MEMO's argument is a channel number in decimal, blanks around it
// allowed. Anything else would select some other channel (a letter taken
// as a hexadecimal digit), so it is refused whole.
Parsed<uint16_t> parse_memory_channel(const char* text) {
  const char* p = text;
  skip_blanks(p);
  unsigned channel = 0;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
    if (channel <= kChannelLimit) channel = channel * 10 + static_cast<unsigned>(*p - '0');
  }
  skip_blanks(p);
  if (digits == 0 || *p != '\0') return {.error = kInvalidChannel};
  return {.value = static_cast<uint16_t>(channel)};
}

void set_frequency(Station& station, Frequency frequency) {
  const uint32_t tens = frequency.hz() / 10;
  // A frequency past the radio's field would lose its top digit on the
  // wire and tune another one (144.250.00 as 44.250.00 on a four-byte CI-V
  // field or the Paragon's two MHz digits).
  if (tens > highest_frequency_hz(station) / 10) {
    report_error(station, kInvalidFrequency);
    return;
  }
  // The operating state holds the digits as nibbles: MHz, kHz, and the
  // hundreds and tens of hertz.
  station.radio.freq_mhz = static_cast<uint16_t>(bcd(tens / 100000));
  station.radio.freq_khz = static_cast<uint16_t>(bcd(tens / 100 % 1000));
  station.radio.freq_hz = static_cast<uint16_t>(bcd(tens % 100));
  if (tens == 0) {
    report_error(station, kWhatFrequency);
    return;
  }
  ops(station).freq(station, Frequency(tens * 10));
  show_sent(station, Frequency(tens * 10));
}

void set_frequency(Station& station, const Parsed<Frequency>& parsed) {
  run_parsed<Frequency>(station, parsed, set_frequency);
}

void set_mode(Station& station, Mode mode) {
  station.radio.mode_index = static_cast<uint16_t>(mode);
  ops(station).mode(station, mode);
  show_sent(station, mode);
}

void set_mode(Station& station, const Parsed<Mode>& parsed) { run_parsed<Mode>(station, parsed, set_mode); }

void select_memory(Station& station, uint16_t channel) {
  // Two digits in each family's memory frame: a third would be cut off and
  // select another channel.
  if (channel > family_traits(station.settings.radio_code).highest_channel) {
    report_error(station, kInvalidChannel);
    return;
  }
  station.radio.memory_channel = static_cast<uint16_t>(bcd(channel));
  ops(station).memo(station, channel);
  texts_need_poll(station);
}

void select_memory(Station& station, const Parsed<uint16_t>& parsed) {
  run_parsed<uint16_t>(station, parsed, select_memory);
}

void select_vfo(Station& station, Vfo vfo) {
  ops(station).vfo(station, vfo);
  texts_need_poll(station);
}

bool set_scan(Station& station, bool start) {
  if (!family_traits(station.settings.radio_code).scan) {
    report_error(station, kNoScan);
    return false;
  }
  ops(station).scan(station, start);
  return true;
}
