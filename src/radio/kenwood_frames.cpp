#include "radio/kenwood_frames.h"

#include <cstdarg>
#include <cstdio>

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

// Reply positions of the "IF;" answer.
constexpr int kFreqStart = 2;  // 11 digits, 10 GHz down to 1 Hz
constexpr int k100MHzDigit = kFreqStart + 2;
constexpr int kChannelTens = 26;
constexpr int kChannelUnits = 27;
constexpr int kModePos = 29;
constexpr int kFunctionPos = 30;

const CodeText kModeTexts[] = {
    {'1', "LSB "}, {'2', "USB "}, {'3', "CW  "}, {'4', "FM  "},
    {'5', "AM  "}, {'6', "FSK "}, {'7', "CWN "}, {0, nullptr},
};

const CodeText kFunctionTexts[] = {
    {'0', " VFO-A  "}, {'1', " VFO-B  "}, {'2', "MEMO    "}, {'3', " COM    "}, {0, nullptr},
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

StatusTexts decode_status(const uint8_t* reply, int length) {
  StatusTexts t = blank_status_texts();
  if (reply == nullptr || length < kStatusReplyLength || !is_status_reply(reply, kStatusReplyLength)) return t;
  auto at = [reply](int i) { return static_cast<char>(reply[i]); };

  // Below 100 MHz: two MHz digits, three kHz digits, hundreds and tens of
  // hertz. From 100 MHz on: three MHz digits and the hundreds of hertz.
  int f = 0;
  if (at(k100MHzDigit) != '0') {
    for (int i = 4; i <= 6; ++i) t.freq[f++] = at(i);
    t.freq[f++] = '.';
    for (int i = 7; i <= 9; ++i) t.freq[f++] = at(i);
    t.freq[f++] = '.';
    t.freq[f++] = at(10);
  } else {
    for (int i = 5; i <= 6; ++i) t.freq[f++] = at(i);
    t.freq[f++] = '.';
    for (int i = 7; i <= 9; ++i) t.freq[f++] = at(i);
    t.freq[f++] = '.';
    for (int i = 10; i <= 11; ++i) t.freq[f++] = at(i);
  }
  t.freq[f] = '\0';
  if (t.freq[0] == '0') t.freq[0] = ' ';

  set_text(t.mode, text_for_code(kModeTexts, at(kModePos), "    "));
  set_text(t.channel, text_for_code(kFunctionTexts, at(kFunctionPos), "        "));
  if (at(kFunctionPos) == '2') {
    if (at(kChannelTens) == '0') {
      t.channel[5] = at(kChannelUnits);
      t.channel[6] = ' ';
    } else {
      t.channel[5] = at(kChannelTens);
      t.channel[6] = at(kChannelUnits);
    }
  }
  return t;
}

}  // namespace kenwood
