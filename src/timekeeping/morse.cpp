#include "timekeeping/morse.h"

#include <vector>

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

// Walks the table up to its entry with character 0, so that entry must stay last; nullptr means
// the character has no pattern.
const char* find_pattern(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const MorseEntry* e = morse_table; e->character != 0; ++e) {
    if (e->character == c) return e->pattern;
  }
  return nullptr;
}

void wait_ms(Station& station, int ms) { delay_ms(station.machine(), static_cast<int16_t>(ms)); }

// One element of a message: a tone or a silence, and its length.
struct Element {
  bool tone;
  int ms;
};

// Each point a dot of tone, each dash three, each followed by a dot of
// silence, and after the last one 3 dots more.
void add_pattern(std::vector<Element>& out, const char* pattern, int dot) {
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p == '.' || *p == '-') out.push_back({true, *p == '.' ? dot : 3 * dot});
    out.push_back({false, dot});
  }
  out.push_back({false, 3 * dot});
}

std::vector<Element> pattern_elements(const char* pattern, int speed) {
  std::vector<Element> out;
  if (pattern != nullptr && speed_in_range(speed)) add_pattern(out, pattern, morse_dot_ms(speed));
  return out;
}

std::vector<Element> text_elements(const char* text, int speed) {
  std::vector<Element> out;
  if (text == nullptr || !speed_in_range(speed)) return out;
  const int dot = morse_dot_ms(speed);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '_') {
      out.push_back({false, 3 * dot});
      continue;
    }
    const char* pattern = find_pattern(*p);
    if (pattern != nullptr) add_pattern(out, pattern, dot);
  }
  return out;
}

void send_blocking(Station& station, const std::vector<Element>& elements) {
  // A message sounding on its own timeline is heard whole first.
  finish_morse(station);
  for (const Element& e : elements) {
    if (e.tone) tone_on(station, kMorseToneHz);
    wait_ms(station, e.ms);
    if (e.tone) tone_off(station);
  }
}

// The message start_morse put on the clock: its edges still to come.
struct Sounding {
  pc::Machine* machine = nullptr;
  std::vector<pc::EventId> edges;
  uint64_t ends_us = 0;
  bool tone = false;  // the speaker sounds a tone of this message
  Sounding() = default;
  Sounding(const Sounding&) = delete;
  Sounding& operator=(const Sounding&) = delete;
  ~Sounding() { cancel(); }
  void cancel() {
    if (machine != nullptr) {
      for (pc::EventId id : edges) machine->cancel(id);
    }
    edges.clear();
  }
};

}  // namespace

// The range check comes first because speed 0 would divide by zero. Both divisions drop their
// remainder: speed 20 gives 2000 / 11 = 181, then 10000 / 181 = 55 ms.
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
  send_blocking(station, pattern_elements(pattern, speed));
}

void send_morse(Station& station, const char* text, int speed) { send_blocking(station, text_elements(text, speed)); }

MorseStarter feedback_morse = &start_morse;

void start_morse(Station& station, const char* text, int speed) {
  stop_morse(station);
  Sounding& s = station.part<Sounding>();
  pc::Machine& m = station.machine();
  s.machine = &m;
  // Every edge at its offset from the first, as a chain of delays counted
  // on the program's timeline would put it.
  uint64_t at = m.timeline_us();
  const uint64_t first = at;
  for (const Element& e : text_elements(text, speed)) {
    const uint64_t end = at + static_cast<uint64_t>(e.ms) * 1000;
    if (e.tone) {
      auto on = [&station, &s] {
        s.tone = true;
        tone_on(station, kMorseToneHz);
      };
      auto off = [&station, &s] {
        s.tone = false;
        tone_off(station);
      };
      if (at == first) {
        on();
      } else {
        s.edges.push_back(m.schedule_exact_at(at, on));
      }
      s.edges.push_back(m.schedule_exact_at(end, off));
    }
    at = end;
  }
  s.ends_us = at;
}

bool morse_sounding(Station& station) {
  Sounding& s = station.part<Sounding>();
  return s.ends_us > station.machine().now_us();
}

void finish_morse(Station& station) {
  Sounding& s = station.part<Sounding>();
  if (morse_sounding(station)) station.machine().wait_until(s.ends_us);
}

void stop_morse(Station& station) {
  Sounding& s = station.part<Sounding>();
  s.cancel();
  s.ends_us = 0;
  if (s.tone) {
    s.tone = false;
    tone_off(station);
  }
}
