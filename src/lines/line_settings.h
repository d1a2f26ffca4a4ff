// The settings the plain lines change, each kept where the program keeps
// it: the Morse feedback, the station identification and the WWV report in
// tovril.cfg (its 74 bytes have their fields), the Morse speed and whether
// the Morse follows the radio in tovril.mor (state/morse_setting.h).
//     morse on|off, morse speed N (10 to 40), morse follow on|off, morse
//     id on|off
//     wwv on|off
// Each answers with the setting as it now stands ("Morse speed 30").
#pragma once

class Station;

// The whole lines these words take, for the completion ("morse speed ").
extern const char* const kSettingPhrases[12];

void morse_words(Station& station, const char* argument);
void id_words(Station& station, const char* argument);
void wwv_words(Station& station, const char* argument);
