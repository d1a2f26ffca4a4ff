// Ten-Tec Paragon wire format: one-character commands, digit runs carrying
// digit values 0 to 9 (not ASCII), and the 30-byte status reply.
#pragma once
#include <cstdint>

#include "state/values.h"

namespace tentec {

struct Run {
  uint8_t bytes[9];
  int length;
};

constexpr uint8_t kToggleVfo = 'F';
constexpr uint8_t kMemoryRecall = ':';
constexpr uint8_t kStartScan = 'K';
constexpr uint8_t kStopScan = '=';
constexpr uint8_t kStatusRequest = '\\';
constexpr uint8_t kFreqPoint = '.';
constexpr uint8_t kFreqEnd = '@';

// 10 MHz and 1 MHz digits, '.', 100 kHz down to 10 Hz, '@': 14.250.00 goes
// as 01 04 2E 02 05 00 00 00 40. The hundreds of MHz are not sent.
Run freq_run(Frequency frequency);
// ':', then the tens and units digits of the channel.
Run memory_run(uint16_t channel);

constexpr int kStatusReplyLength = 30;

// What a reply of `length` bytes tells; a short one tells nothing (the
// display is blank).
Reading decode_status(const uint8_t* reply, int length);

}  // namespace tentec
