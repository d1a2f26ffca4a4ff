// The weekday schedule: entries of tovril.sch, each a weekday, a time of
// station time and a name to announce and, if asked, to run as NAME.TVX.
#pragma once
#include <cstdint>

class Station;

struct ScheduleEntry {
  int16_t day;   // 0 every day, 1 to 7 Sunday to Saturday
  int16_t hour;  // station time, compared as is
  int16_t minute;
  char name[8 + 1];
  int16_t run;  // non-zero: run the macro file NAME.TVX
};

constexpr int kScheduleSize = 256;
constexpr const char* kScheduleFileName = "tovril.sch";

struct Schedule {
  ScheduleEntry entries[kScheduleSize]{};
  int count = 0;
};

// The station's schedule: filled once, by load_schedule when the display
// opens (a batch run has no use for it), read-only afterwards.
const Schedule& schedule(Station& station);

// Reads tovril.sch from the current directory, at most its first 256
// entries within its first 64 KiB; no file, no entries.
void load_schedule(Station& station);
