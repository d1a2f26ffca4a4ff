// CI-V frames: FE FE <to> <from> <command> <data...> FD. Building a frame
// and decoding a reply are pure functions of bytes; the commands that send
// them are in civ.cpp.
#pragma once
#include <array>
#include <cstdint>

#include "state/values.h"

namespace civ {

constexpr uint8_t kPreamble = 0xFE;
constexpr uint8_t kController = 0xE0;  // the controller's own bus address
constexpr uint8_t kEndOfMessage = 0xFD;
constexpr uint8_t kOk = 0xFB;
constexpr uint8_t kRefused = 0xFA;

// Positions in a frame.
constexpr int kToPos = 2;
constexpr int kFromPos = 3;
constexpr int kCommandPos = 4;
constexpr int kDataPos = 5;

enum Command : uint8_t {
  kReadFrequency = 0x03,
  kReadMode = 0x04,
  kSetFrequency = 0x05,
  kSetMode = 0x06,
  kSelectVfo = 0x07,
  kSelectMemory = 0x08,
  kMemoryToVfo = 0x0A,
  kScan = 0x0E,
};

// The longest frame the controller sends or reads: a frequency frame.
constexpr int kMaxFrame = 11;

struct Frame {
  std::array<uint8_t, kMaxFrame> bytes{};
  int length = 0;
  const uint8_t* data() const { return bytes.data(); }
};

// FE FE <address> E0 <command> FD, or with one data byte before the FD.
Frame command_frame(uint8_t address, uint8_t command);
Frame command_frame(uint8_t address, uint8_t command, uint8_t data);
// Command 05 with the frequency field, four bytes long with `four_byte`
// (no hundreds of MHz), else five.
Frame frequency_frame(uint8_t address, Frequency frequency, bool four_byte);

// The length of the radio's answer to command 03: its frequency field is
// four bytes with `four_byte`, else five.
int frequency_reply_length(bool four_byte);

// Whether `length` bytes end with a whole frame from the radio at `address`
// to the controller: FE FE E0 <address>, at least a command byte, then FD
// (a frame's data is BCD, so FD only ends it). An answer to command 03
// counts only at the model's length (frequency_reply_length).
bool ends_with_reply(const uint8_t* bytes, int length, uint8_t address, bool four_byte);

// The reply buffer of the status request: it first holds the request frame,
// and the reply overwrites it from position 0.
using ReplyBuffer = std::array<uint8_t, kMaxFrame>;
void put_request(ReplyBuffer& buffer, uint8_t address, uint8_t command);

// The frequency read from a buffer holding the reply to command 03;
// `four_byte` ignores position 9 (the reply's FD).
Reading frequency_reading(const ReplyBuffer& buffer, bool four_byte);

// The mode read from a buffer holding the reply to command 04: none when
// the mode byte is not one a radio sends (the poll then blanks the
// frequency as well).
Reading mode_reading(const ReplyBuffer& buffer);

}  // namespace civ
