/*
 * Keeps the Morse speed and follow flag with the station, filled from a small text file on first
 * use and written back whole on request. Callers get a reference to the stored setting, so a
 * change made through it is what a later save writes.
 */
#include "state/morse_setting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/machine.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

struct Loaded {
  bool read = false;
  MorseSetting setting;
};

// The file's lines are short: a longer one is read in pieces, none of
// which is a line the program knows.
constexpr int kLineLimit = 32;

void read_line(MorseSetting& setting, const char* line) {
  if (std::strncmp(line, "SPEED=", 6) == 0) {
    char* end = nullptr;
    long wpm = std::strtol(line + 6, &end, 10);
    // The number must end the line: "SPEED=30x" or a bare "SPEED=" leaves the speed as it was.
    if (end != line + 6 && (*end == '\0' || *end == '\n' || *end == '\r') && wpm >= kLowestMorseWpm &&
        wpm <= kHighestMorseWpm)
      setting.wpm = static_cast<int>(wpm);
  } else if (std::strncmp(line, "FOLLOW=", 7) == 0) {
    setting.follow = std::strncmp(line + 7, "ON", 2) == 0;
  }
}

}  // namespace

MorseSetting& morse_setting(Station& station) {
  Loaded& loaded = station.part<Loaded>();
  if (loaded.read) return loaded.setting;
  // Set before the open, so a missing file is not tried again.
  loaded.read = true;
  FILE* f = station.machine().dos().open_file(kMorseFileName, "r");
  if (f == nullptr) return loaded.setting;
  char line[kLineLimit];
  while (std::fgets(line, sizeof line, f) != nullptr) read_line(loaded.setting, line);
  std::fclose(f);
  return loaded.setting;
}

bool save_morse_setting(Station& station) {
  // Reads the file first if nothing has yet, so defaults do not overwrite unread values.
  const MorseSetting& s = morse_setting(station);
  const std::string text = "SPEED=" + std::to_string(s.wpm) + "\nFOLLOW=" + (s.follow ? "ON" : "OFF") + "\n";
  return save_file_whole(station, kMorseFileName, reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int>(text.size()));
}
