#include "radio/kenwood_frames.h"

#include <cstdarg>
#include <cstdio>

#include "radio/decoding.h"

namespace kenwood {

namespace {

// A command from its printf format: the compiler checks each format, a
// literal at every call, against its arguments.
[[gnu::format(printf, 1, 2)]] Command formatted(const char* format, ...) {
  Command c{};
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(c.text, sizeof c.text, format, args);
  va_end(args);
  c.length = n < 0 ? 0 : (n < static_cast<int>(sizeof c.text) ? n : static_cast<int>(sizeof c.text) - 1);
  return c;
}

// Reply positions of the "IF;" answer: 11 frequency digits from 10 GHz
// (position 2) down to 1 Hz (position 12).
constexpr int kHzPos = 12;
constexpr int kChannelTens = 26;
constexpr int kChannelUnits = 27;
constexpr int kModePos = 29;
constexpr int kFunctionPos = 30;
constexpr int kScanPos = 31;

// Below 100 MHz two MHz digits and the hundreds and tens of hertz, a zero
// tens of MHz a blank; from 100 MHz on three MHz digits and the hundreds.
constexpr FrequencyLayout kLayout{};

const ModeCode kModes[] = {
    {'1', ReportedMode::lsb, false}, {'2', ReportedMode::usb, false}, {'3', ReportedMode::cw, false},
    {'4', ReportedMode::fm, false},  {'5', ReportedMode::am, false},  {'6', ReportedMode::fsk, false},
    {'7', ReportedMode::cw, true},
};

constexpr char kMemoryFunction = '2';
struct FunctionKind {
  char code;
  Channel::Kind kind;
};
const FunctionKind kFunctions[] = {
    {'0', Channel::Kind::vfo_a},
    {'1', Channel::Kind::vfo_b},
    {'3', Channel::Kind::com},
};

}  // namespace

Command freq_command(char vfo, Frequency frequency) {
  // Two zeros (10 GHz, 1 GHz), MHz, kHz, hundreds and tens of hertz, and a
  // 0 for the units: the program tunes in steps of 10 Hz.
  const uint32_t hz = frequency.hz();
  return formatted("F%c00%03u%03u%02u0;", vfo, static_cast<unsigned>(hz / 1000000 % 1000),
                   static_cast<unsigned>(hz / 1000 % 1000), static_cast<unsigned>(hz / 10 % 100));
}

Command mode_command(char kenwood_char) { return formatted("MD%c;", kenwood_char); }

Command memory_command(uint16_t bcd_channel) { return formatted("FN2;MC1%02x;", bcd_channel & 0xFFu); }

Command vfo_command(char letter) { return formatted("FN%c;", letter == 'B' ? '1' : '0'); }

Command scan_command(bool start, bool memory) { return formatted("%s%c;", memory ? "MS" : "SC", start ? '1' : '0'); }

Command status_request() { return formatted("IF;"); }

bool answer_complete(const uint8_t* bytes, int length) { return length > 0 && bytes[length - 1] == ';'; }

bool is_status_reply(const uint8_t* bytes, int length) {
  return length == kStatusReplyLength && bytes[0] == 'I' && bytes[1] == 'F' && answer_complete(bytes, length);
}

Reading decode_status(const uint8_t* reply, int length) {
  Reading r;
  if (reply == nullptr || length < kStatusReplyLength || !is_status_reply(reply, kStatusReplyLength)) return r;
  auto at = [reply](int i) { return static_cast<char>(reply[i]); };

  // The display shows the characters as they came.
  FrequencyDigits d = zero_digits(kLayout);
  for (int p = 0; p < FrequencyDigits::kPlaces; ++p) d.at(p) = at(kHzPos - p);
  put_frequency(r, d);
  put_mode(r, kModes, at(kModePos));
  r.scanning = at(kScanPos) == '1';
  const char function = at(kFunctionPos);
  if (function == kMemoryFunction) {
    // A channel below 10 shows its units digit alone.
    ChannelDigits c{{at(kChannelTens), at(kChannelUnits)}, 2, true};
    if (c.digit[0] == '0') c = {{c.digit[1]}, 1, true};
    put_memory(r, c);
  } else {
    for (const FunctionKind& f : kFunctions) {
      if (f.code == function) r.channel.kind = f.kind;
    }
  }
  return r;
}

}  // namespace kenwood
