// The Morse sender: characters to dot-dash patterns, element and gap
// lengths from one speed value, the 730 Hz tone from timer channel 2 on the
// PC speaker. Two ways to send: send_morse blocks the caller until the last
// gap has passed (keys typed meanwhile stay in the BIOS keyboard buffer and
// serial input keeps arriving through the driver's interrupt); start_morse
// puts every edge of the message on the machine's clock as an event and
// returns at once, so that the poll, the network port and the keys go on
// while it sounds. Both give the same edges at the same moments.
#pragma once
#include <cstdint>

#include "state/morse_setting.h"

class Station;

struct MorseEntry {
  char character;
  const char* pattern;  // "." and "-"
};

// The letters, the digits 1 to 9 and 0, then @ (end of message), * (end of
// work), | (break), slash, point, comma and question mark; the entry after
// the last has character 0.
extern const MorseEntry morse_table[];

// The tone of every sign, in hertz.
constexpr int kMorseToneHz = 730;
// The speed of the alarms, the schedule and the display's Morse feedback
// (the plain lines' own speed is a setting, morse_speed).
constexpr int kMorseSpeed = kDefaultMorseWpm;
// Speeds whose element lengths the formulas give: 100 x speed must fit in a
// signed 16-bit number. Outside this range nothing is sent.
constexpr int kMorseMinSpeed = 1;
constexpr int kMorseMaxSpeed = 327;

// The length of a dot at `speed`, in milliseconds: 10000 / ((100 x speed) / 11);
// 0 for a speed outside the range.
int morse_dot_ms(int speed);

// Sends `text` (terminated) at `speed`: a blank or underscore waits 3 dots,
// a lower-case letter is sent as its capital, and a character the table does
// not hold is skipped with no wait. Returns when the last gap has passed.
void send_morse(Station& station, const char* text, int speed);

// Sends `text` as send_morse does, on its own timeline: the first tone
// starts now and the rest follow as events of the machine's clock while
// the caller goes on. A message start_morse began that is still sounding
// is cut off first: the newest message is the one heard. send_morse waits
// for such a message to end before it sends.
void start_morse(Station& station, const char* text, int speed);
// Whether a message start_morse began is still sounding (its last gap
// included).
bool morse_sounding(Station& station);
// Waits until the message sounding has ended (before the program ends, so
// that its end-of-work sign is heard whole).
void finish_morse(Station& station);
// Cuts the message sounding off and silences the speaker.
void stop_morse(Station& station);

// The sender of the plain lines' Morse feedback: start_morse, or a listener
// a test puts in its place.
using MorseStarter = void (*)(Station& station, const char* text, int speed);
extern MorseStarter feedback_morse;

// Sends one pattern: each point a dot of tone, each dash three, each element
// followed by a dot of silence, and after the last one 3 dots more.
void send_morse_pattern(Station& station, const char* pattern, int speed);

// Starts the speaker tone at `frequency` hertz; stops it for 0 or less.
void tone_on(Station& station, int frequency);
void tone_off(Station& station);
