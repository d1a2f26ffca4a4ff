#include "command/stepping.h"


#include "command/radio_commands.h"
#include "command/step_command.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "screen/screen.h"
#include "state/station.h"

namespace {

// The frequency command carries three MHz digits.
constexpr int kMhzLimit = 1000;
// Below this a step moves the tens of hertz, from it on the kilohertz.
constexpr int kVhfMhz = 100;
constexpr int kHighestKhz = 999;
constexpr int kHighestHzField = 99;

// M MHz, K kHz and H tens of hertz, one step on; none outside 0.000.10 to
// 999.999.99.
std::optional<Frequency> step(int m, int k, int h, bool up, int amount) {
  int sign = up ? 1 : -1;
  if (m < kVhfMhz) {
    h += sign * 10 * amount;
  } else {
    k += sign * amount;
  }
  // Steps that add up carry as far as they reach.
  while (h > kHighestHzField) {
    h -= 100;
    ++k;
  }
  while (h < 0) {
    h += 100;
    --k;
  }
  while (k > kHighestKhz) {
    k -= 1000;
    ++m;
  }
  while (k < 0) {
    k += 1000;
    --m;
  }
  // No negative frequency, none the three MHz digits cannot carry, and not
  // 0.000.00, which the FREQ command refuses with an error that ends the
  // program.
  if (m < 0 || m >= kMhzLimit || (m == 0 && k == 0 && h == 0)) return std::nullopt;
  return Frequency(static_cast<uint32_t>(m) * 1000000 + static_cast<uint32_t>(k) * 1000 + static_cast<uint32_t>(h) * 10);
}

}  // namespace

std::optional<Frequency> frequency_step(Frequency from, bool up, int amount) {
  const uint32_t tens = from.hz() / 10;
  // 0 Hz is what a reading holds when the radio did not say (no poll yet,
  // no reply, digits that are no decimal ones).
  if (tens == 0) return std::nullopt;
  return step(static_cast<int>(tens / 100000), static_cast<int>(tens / 100 % 1000),
              static_cast<int>(tens % 100), up, amount);
}

uint16_t memory_step(Station& station, uint16_t memory_channel, bool up) {
  // The channel's nibbles are its decimal digits (0x12 is 12), read from
  // the first that is not 0 up to one that is no decimal digit: the walk
  // down past a channel a Kenwood radio refused counts through 0f to 0a.
  unsigned n = 0;
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    unsigned digit = (memory_channel >> shift) & 0xF;
    if (!started && digit == 0) continue;
    started = true;
    if (digit > 9) break;
    n = n * 10 + digit;
  }
  if (up) {
    // No step past what the family's memory frame carries (MEMO refuses it).
    if (n < family_traits(station.settings.radio_code).highest_channel) ++n;
  } else {
    if (n > 0) --n;
  }
  return static_cast<uint16_t>(n);
}

void step_frequency(Station& station, bool up, int amount) {
  // The Reading holds the newest frequency the program knows: the last one
  // sent (the next step counts from it) or polled since.
  std::optional<Frequency> to = frequency_step(station.radio.reading.frequency, up, amount);
  if (!to) {
    beep(station, 1);
    return;
  }
  set_frequency(station, *to);
}

void step_memory(Station& station, bool up) {
  select_memory(station, memory_step(station, station.radio.memory_channel, up));
  station.radio.channel_hold = 1;
}
