// The plain lines' Morse: its speed, and whether it follows the radio's
// changes. The 74 bytes of tovril.cfg have no field for either, so they are
// kept in a small text file of their own beside it, tovril.mor:
//     SPEED=30
//     FOLLOW=ON
// A line the program does not know, a speed outside 10 to 40 or a missing
// file leaves the built-in value (20 words a minute, not following).
#pragma once

class Station;

constexpr int kDefaultMorseWpm = 20;
constexpr int kLowestMorseWpm = 10;
constexpr int kHighestMorseWpm = 40;
constexpr const char* kMorseFileName = "tovril.mor";

struct MorseSetting {
  int wpm = kDefaultMorseWpm;
  bool follow = false;  // each new frequency and mode is sent too
};

// The setting, read from tovril.mor the first time it is asked for.
MorseSetting& morse_setting(Station& station);
// Writes tovril.mor; false when it cannot be written.
bool save_morse_setting(Station& station);
