// The four protocol families, one row each: everything that sets a family
// apart from the others as data. The family of a radio model is the high
// byte of its radio code (the catalogue holds the models). The radio layer
// binds each family to its operations and the simulator to its simulated
// radio, each in a table of its own checked against this one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/serial_options.h"

// Each family's value is the high byte of its radio codes and its index in
// family_table.
enum class Family : uint8_t { civ, kenwood, yaesu, tentec };
constexpr size_t kFamilyCount = 4;

// How send_to_radio puts one command on the line.
struct Pacing {
  int16_t pause_before_ms;   // then the receive queue is emptied
  int16_t between_bytes_ms;  // after each byte, when sent one at a time
  bool block_with_echo;      // CI-V: one block, then the bus echo is checked
  int16_t after_block_ms;
};

// The highest frequencies a frequency frame carries, by its MHz digits.
constexpr uint32_t kBelow100MHz = 99999990;
constexpr uint32_t kBelow1000MHz = 999999990;

struct FamilyTraits {
  Family family;
  const char* name;         // as --list-models shows it
  bool bus_address;         // a code's low byte is the radio's bus address, which its owner may change
  uint16_t baud_divisor;    // the line speed: 115200 / divisor bit/s
  uint16_t serial_options;  // the serial driver's option word
  Pacing pacing;
  uint32_t highest_hz;  // what the family's frequency frame reaches
  // The highest memory channel the family's memory frame carries: two
  // decimal digits in each family's frame (one BCD byte, or two digits).
  uint16_t highest_channel;
  bool scan;  // the radios have a scan command (the Yaesu ones have none)
};

namespace family_line {
using namespace serial_option;
// Every family takes received bytes by interrupt, with DTR and RTS on.
constexpr uint16_t kOptions = kReceiveQueue | kDtr | kRts;
constexpr uint16_t kDivisor4800 = 24;
constexpr uint16_t kDivisor1200 = 96;
constexpr uint16_t k1200_8N1 = word(kLine8N1, kOptions);
constexpr uint16_t k4800_8N2 = word(kLine8N2, kOptions);
}  // namespace family_line

// Kenwood and Yaesu radios run at 4800 bit/s with two stop bits, the others
// at 1200 bit/s with one. CI-V sends a frame as one block and checks its
// echo on the bus; the others take their bytes one at a time, the Yaesu
// and Ten-Tec radios more slowly than the Kenwood.
inline constexpr FamilyTraits family_table[kFamilyCount] = {
    {.family = Family::civ,
     .name = "ICOM CI-V",
     .bus_address = true,
     .baud_divisor = family_line::kDivisor1200,
     .serial_options = family_line::k1200_8N1,
     .pacing = {20, 0, true, 16},
     .highest_hz = kBelow1000MHz,
     .highest_channel = 99,
     .scan = true},
    {.family = Family::kenwood,
     .name = "Kenwood",
     .bus_address = false,
     .baud_divisor = family_line::kDivisor4800,
     .serial_options = family_line::k4800_8N2,
     .pacing = {20, 8, false, 0},
     .highest_hz = kBelow1000MHz,
     .highest_channel = 99,
     .scan = true},
    {.family = Family::yaesu,
     .name = "Yaesu",
     .bus_address = false,
     .baud_divisor = family_line::kDivisor4800,
     .serial_options = family_line::k4800_8N2,
     .pacing = {20, 50, false, 0},
     .highest_hz = kBelow1000MHz,
     .highest_channel = 99,
     .scan = false},
    {.family = Family::tentec,
     .name = "Ten-Tec",
     .bus_address = false,
     .baud_divisor = family_line::kDivisor1200,
     .serial_options = family_line::k1200_8N1,
     .pacing = {20, 50, false, 0},
     .highest_hz = kBelow100MHz,
     .highest_channel = 99,
     .scan = true},
};

// A table that binds something to each family holds one row per family in
// the order of Family, each row naming its family; it checks itself with
// this in a static_assert, so a new family cannot be left out of it.
template <typename Row, size_t N>
constexpr bool one_row_per_family(const Row (&rows)[N]) {
  if (N != kFamilyCount) return false;
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<size_t>(rows[i].family) != i) return false;
  }
  return true;
}
static_assert(one_row_per_family(family_table), "family_table has one row per family, in order");

// The row of a family in such a table.
template <typename Row>
constexpr const Row& family_row(const Row (&rows)[kFamilyCount], Family family) {
  return rows[static_cast<size_t>(family)];
}

// The family of a radio code: high byte 1 Kenwood, 2 Yaesu, 3 Ten-Tec,
// anything else ICOM CI-V.
constexpr Family radio_family(uint16_t radio_code) {
  unsigned high = radio_code >> 8;
  return high < kFamilyCount ? static_cast<Family>(high) : Family::civ;
}

constexpr const FamilyTraits& family_traits(Family family) { return family_row(family_table, family); }
constexpr const FamilyTraits& family_traits(uint16_t radio_code) { return family_traits(radio_family(radio_code)); }

// The memory channels a family's memory frame carries: 0 to highest_channel.
constexpr uint16_t memory_channel_count(Family family) {
  return static_cast<uint16_t>(family_traits(family).highest_channel + 1);
}
