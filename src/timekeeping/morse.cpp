#include "timekeeping/morse.h"

#include "pc/delay.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "state/station.h"

// clang-format off
const MorseEntry morse_table[] = {
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},    {'E', "."},      {'F', "..-."},
    {'G', "--."},    {'H', "...."},   {'I', ".."},     {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},     {'N', "-."},     {'O', "---"},    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},
    {'S', "..."},    {'T', "-"},      {'U', "..-"},    {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},   {'Z', "--.."},   {'1', ".----"},  {'2', "..---"},  {'3', "...--"},  {'4', "....-"},
    {'5', "....."},  {'6', "-...."},  {'7', "--..."},  {'8', "---.."},  {'9', "----."},  {'0', "-----"},
    {'@', ".-.-."},  {'*', "...-.-"}, {'|', "-...-"},  {'/', "-..-."},  {'.', ".-.-.-"}, {',', "--..--"},
    {'?', "..--.."}, {0, nullptr},
};
// clang-format on

namespace {

// The timer's clock as the divisor is computed from it: a little above the
// nominal 1193182 Hz, so that 730 Hz gives 1634.
constexpr uint32_t kDivisorClock = 1193280;
// Timer 2, low byte then high byte, mode 3 (square wave), binary counting.
constexpr uint8_t kTimer2SquareWave = 0xB6;
constexpr uint8_t kSpeakerBits = pc::speaker_port::kTimer2Gate | pc::speaker_port::kSpeakerData;

bool speed_in_range(int speed) { return speed >= kMorseMinSpeed && speed <= kMorseMaxSpeed; }

const char* find_pattern(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const MorseEntry* e = morse_table; e->character != 0; ++e) {
    if (e->character == c) return e->pattern;
  }
  return nullptr;
}

void wait_ms(Station& station, int ms) { delay_ms(station.machine(), static_cast<int16_t>(ms)); }

}  // namespace

int morse_dot_ms(int speed) { return speed_in_range(speed) ? 10000 / ((100 * speed) / 11) : 0; }

void tone_on(Station& station, int frequency) {
  if (frequency <= 0) {
    tone_off(station);
    return;
  }
  uint32_t divisor = kDivisorClock / static_cast<uint32_t>(frequency);
  pc::Machine& m = station.machine();
  m.outb(pc::pit::kControlPort, kTimer2SquareWave);
  m.outb(pc::pit::kChannel2Port, static_cast<uint8_t>(divisor & 0xFF));
  m.outb(pc::pit::kChannel2Port, static_cast<uint8_t>((divisor >> 8) & 0xFF));
  m.outb(pc::speaker_port::kPort, m.inb(pc::speaker_port::kPort) | kSpeakerBits);
}

void tone_off(Station& station) {
  pc::Machine& m = station.machine();
  m.outb(pc::speaker_port::kPort, m.inb(pc::speaker_port::kPort) & static_cast<uint8_t>(~kSpeakerBits));
}

void send_morse_pattern(Station& station, const char* pattern, int speed) {
  if (pattern == nullptr || !speed_in_range(speed)) return;
  int dot = morse_dot_ms(speed);
  int dash = 3 * dot;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p == '.') {
      tone_on(station, kMorseToneHz);
      wait_ms(station, dot);
    } else if (*p == '-') {
      tone_on(station, kMorseToneHz);
      wait_ms(station, dash);
    }
    tone_off(station);
    wait_ms(station, dot);
  }
  wait_ms(station, dash);
}

void send_morse(Station& station, const char* text, int speed) {
  if (text == nullptr || !speed_in_range(speed)) return;
  int dot = morse_dot_ms(speed);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '_') {
      wait_ms(station, 3 * dot);
      continue;
    }
    const char* pattern = find_pattern(*p);
    if (pattern != nullptr) send_morse_pattern(station, pattern, speed);
  }
}
