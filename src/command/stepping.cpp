#include "command/stepping.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/interpreter.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "command/step_command.h"
#include "screen/screen.h"

namespace {

// The frequency command carries three MHz digits.
constexpr int kMhzLimit = 1000;
// Below this a step moves the tens of hertz, from it on the kilohertz.
constexpr int kVhfMhz = 100;
constexpr int kHighestKhz = 999;
constexpr int kHighestHzField = 99;

}  // namespace

bool frequency_step_command(const char* frequency_text, bool up, int amount, char (&command)[kStepCommandSize]) {
  // The display text is 9 characters; a copy of at most that many keeps the
  // numbers short enough for int whatever the text holds.
  char text[sizeof radio_state.freq_text];
  std::strncpy(text, frequency_text, sizeof text - 1);
  text[sizeof text - 1] = '\0';
  int m, k, h;
  if (std::sscanf(text, "%d.%d.%d", &m, &k, &h) != 3) return false;
  // The numbers must first be a frequency: no sign, three kHz digits, at
  // most two Hz digits. A reply with other characters in its digit places
  // reads otherwise.
  if (m < 0 || k < 0 || k > kHighestKhz || h < 0 || h > kHighestHzField) return false;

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
  if (m < 0 || m >= kMhzLimit || (m == 0 && k == 0 && h == 0)) return false;

  // Below 100 MHz the last field holds tens of hertz in two places; from
  // 100 MHz on the display shows one digit there.
  std::snprintf(command, sizeof command, "FREQ=%d.%03d.%*d", m, k, m < kVhfMhz ? 2 : 1, h);
  return true;
}

void memory_step_command(uint16_t memory_channel, bool up, char (&command)[kStepCommandSize]) {
  // The channel's nibbles are its decimal digits: 0x12 reads as 12.
  char digits[8];
  std::snprintf(digits, sizeof digits, "%x", memory_channel);
  int n = std::atoi(digits);
  if (up) {
    // No step past what the family's memory frame carries (MEMO refuses it).
    if (n < family_traits(settings.radio_code).highest_channel) ++n;
  } else {
    if (n > 0) --n;
  }
  std::snprintf(command, sizeof command, "MEMO=%d", n);
}

void step_frequency(bool up, int amount) {
  char command[kStepCommandSize];
  // The frequency text is the newest frequency the program knows: the last
  // one sent (the next step counts from it) or polled since.
  if (!frequency_step_command(radio_state.freq_text, up, amount, command)) {
    beep(1);
    return;
  }
  execute_command(command);
}

void step_memory(bool up) {
  char command[kStepCommandSize];
  memory_step_command(radio_state.memory_channel, up, command);
  execute_command(command);
  radio_state.channel_hold = 1;
}
