/*
 * Takes the text that follows a settings word, checks it, puts the value in the station's state,
 * saves the file that keeps it and answers with one line. Text that does not fit changes nothing
 * and gets a usage line as an error. morse_words splits its text to choose a helper, while the
 * other two words go straight to settings_flag. Morse on and off is a field of the settings, but
 * speed and follow belong to morse_setting, so the two kinds are saved by different calls.
 */
#include "lines/line_settings.h"

#include <cstdlib>
#include <string>
#include <strings.h>

#include "lines/line_output.h"
#include "state/morse_setting.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

// "on" or "off", letter case aside; nothing for anything else.
int on_off(const char* text) {
  if (strcasecmp(text, "on") == 0) return 1;
  if (strcasecmp(text, "off") == 0) return 0;
  return -1;
}

const char* on_off_word(bool on) { return on ? "on" : "off"; }

// The value is already changed in memory by now, so a failed save leaves it set, and the error
// still names it: "Morse speed 30, not saved in " and the file.
void say_saved(Station& station, bool saved, const char* file, const std::string& line) {
  if (!saved) {
    say_error(station, (line + ", not saved in " + file).c_str());
    return;
  }
  say(station, line);
}

// A flag of tovril.cfg: set, saved, said.
void settings_flag(Station& station, uint16_t& flag, const char* argument, const char* name, const char* usage) {
  const int on = on_off(argument);
  if (on < 0) {
    say_error(station, usage);
    return;
  }
  // The flag has to be a field of station.settings, since save_settings is handed only the
  // station.
  flag = static_cast<uint16_t>(on);
  say_saved(station, save_settings(station), kSettingsFileName, std::string(name) + " " + on_off_word(on != 0));
}

void morse_speed_words(Station& station, const char* argument) {
  char* end = nullptr;
  const long wpm = std::strtol(argument, &end, 10);
  // Text without digits, empty text included, leaves end at the start, and "30x" leaves it on the
  // x. A number too large for long comes back as LONG_MAX and fails the range, so the later cast
  // to int loses nothing.
  if (end == argument || *end != '\0' || wpm < kLowestMorseWpm || wpm > kHighestMorseWpm) {
    say_error(station, "Morse speed 10 to 40");
    return;
  }
  morse_setting(station).wpm = static_cast<int>(wpm);
  say_saved(station, save_morse_setting(station), kMorseFileName, "Morse speed " + std::to_string(wpm));
}

void morse_follow_words(Station& station, const char* argument) {
  const int on = on_off(argument);
  if (on < 0) {
    say_error(station, "morse follow on, off");
    return;
  }
  morse_setting(station).follow = on != 0;
  say_saved(station, save_morse_setting(station), kMorseFileName, std::string("Morse follow ") + on_off_word(on != 0));
}

constexpr char kMorseUsage[] = "morse on, off, speed 10-40, follow on";

}  // namespace

const char* const kSettingPhrases[12] = {"morse on",  "morse off", "morse speed ", "morse follow on",
                                         "morse follow off", "morse", "id on", "id off", "wwv on", "wwv off",
                                         "id", "wwv"};

void morse_words(Station& station, const char* argument) {
  const std::string text = argument;
  const size_t blank = text.find(' ');
  const std::string first = text.substr(0, blank);
  // For "speed  30" blank is 5 and second is 7, which gives "speed" and "30". With nothing but
  // blanks after the first word, rest is empty.
  const size_t second = blank == std::string::npos ? std::string::npos : text.find_first_not_of(' ', blank);
  const std::string rest = second == std::string::npos ? "" : text.substr(second);
  if (first.empty()) {
    const MorseSetting& m = morse_setting(station);
    say(station, std::string("Morse ") + on_off_word(station.settings.morse_feedback != 0) + ", speed " +
                     std::to_string(m.wpm) + ", follow " + on_off_word(m.follow));
  } else if (strcasecmp(first.c_str(), "speed") == 0) {
    morse_speed_words(station, rest.c_str());
  } else if (strcasecmp(first.c_str(), "follow") == 0) {
    morse_follow_words(station, rest.c_str());
  } else if (rest.empty() && on_off(first.c_str()) >= 0) {
    // The first word is passed on alone; "on now" has a rest, so it gets the usage and switches
    // nothing.
    settings_flag(station, station.settings.morse_feedback, first.c_str(), "Morse", kMorseUsage);
  } else {
    say_error(station, kMorseUsage);
  }
}

void id_words(Station& station, const char* argument) {
  settings_flag(station, station.settings.id_timer, argument, "Station ID", "id on, off");
}

void wwv_words(Station& station, const char* argument) {
  settings_flag(station, station.settings.wwv_report, argument, "WWV report", "wwv on, off");
}
