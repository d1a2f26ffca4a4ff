#include "timekeeping/alarms.h"

#include <cstdint>
#include <cstdio>

#include "state/settings.h"
#include "state/state_reset.h"
#include "pc/machine.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/message_bar.h"
#include "timekeeping/macros.h"
#include "timekeeping/morse.h"
#include "state/station.h"

MorseSender announce_morse = &send_morse;
AlarmDisplay alarm_display;

namespace {

constexpr char kIdentificationBanner[] = "       Station Identification       ";
constexpr char kWwvBanner[] = "       WWV Propagation Report       ";
constexpr char kScheduleBanner[] = "       Schedule with %-15s";
constexpr char kScheduleLine[] = "Schedule with %s";
static_assert(sizeof kIdentificationBanner - 1 == kMessageBarWidth && sizeof kWwvBanner - 1 == kMessageBarWidth);

// The minute an event last fired, as a count of minutes of the PC's
// calendar (see minute_stamp); -1 for never. An announcement shorter than a
// second must not fire its event again on the next pass of second 0.
constexpr int64_t kNever = -1;
int64_t g_identification_fired = kNever;
int64_t g_wwv_fired = kNever;
int64_t g_entry_fired[kScheduleSize];

void reset_alarms() {
  announce_morse = &send_morse;
  g_identification_fired = kNever;
  g_wwv_fired = kNever;
  for (int64_t& fired : g_entry_fired) fired = kNever;
}
state::StateReset registered(&reset_alarms);

// One reading of the PC's date and time, and the station time made of it.
struct Moment {
  int weekday;       // the PC's calendar day, 0 Sunday .. 6 Saturday
  int station_hour;  // the PC's hour moved by the settings' offset, 0 to 23
  int minute;
  int second;
  int64_t stamp;  // this minute of the PC's calendar
};

int64_t minute_stamp(const pc::Date& d, const pc::TimeOfDay& t) {
  int64_t days = (static_cast<int64_t>(d.year) * 12 + d.month) * 31 + d.day;
  return days * 24 * 60 + t.hour * 60 + t.minute;
}

Moment read_moment() {
  pc::Dos& dos = pc::machine().dos();
  pc::Date date = dos.date();
  pc::TimeOfDay time = dos.time_of_day();
  // The offset moves the hour only: the weekday stays the PC's.
  return {date.weekday, station_hour(time.hour), time.minute, time.second, minute_stamp(date, time)};
}

// Due at second 0 of a matching minute, once.
bool due(bool matches, const Moment& now, int64_t& fired) {
  if (!matches || now.second != 0 || fired == now.stamp) return false;
  fired = now.stamp;
  return true;
}

// Every banner fills the bar: it is shown from column 23.
void announce(const char* banner, const char* line, const char* morse) {
  alarm_display.show(banner, line);
  announce_morse(morse, kMorseSpeed);
}

bool entry_matches(const ScheduleEntry& e, const Moment& now) {
  return (e.day == 0 || e.day == now.weekday + 1) && e.hour == now.station_hour && e.minute == now.minute;
}

void run_entry(const ScheduleEntry& e) {
  char banner[kMessageBarWidth + 1];
  std::snprintf(banner, sizeof banner, kScheduleBanner, e.name);
  char line[sizeof kScheduleLine + sizeof e.name];
  std::snprintf(line, sizeof line, kScheduleLine, e.name);
  announce(banner, line, e.name);
  // A key pressed (or a line typed) during the announcement cancels the
  // run, whatever its flag; it is used up.
  if (!take_typed_ahead(station()) && e.run != 0) {
    char file_name[sizeof e.name + 4];
    std::snprintf(file_name, sizeof file_name, "%s.TVX", e.name);
    run_macro_file(file_name);
    // Unlike F6, an EXEC does not keep the channel text: the program ran
    // flag is the picker's.
    show_macro_name(e.name);
  }
  alarm_display.clear();
}

}  // namespace

int station_hour(int pc_hour) { return ((pc_hour + station().settings.hour_offset) % 24 + 24) % 24; }

void check_alarms() {
  if (setup_active(station())) return;
  const Moment now = read_moment();
  if (due(station().settings.id_timer != 0 && now.minute % 10 == 0, now, g_identification_fired)) {
    char line[sizeof "Station ID " + sizeof station().settings.callsign];
    std::snprintf(line, sizeof line, "Station ID %s", station().settings.callsign);
    announce(kIdentificationBanner, line, station().settings.callsign);
    alarm_display.clear();
  }
  if (due(station().settings.wwv_report != 0 && now.minute >= 15 && now.minute <= 17, now, g_wwv_fired)) {
    announce(kWwvBanner, "WWV propagation report", "WWV");
    alarm_display.clear();
  }
  for (int i = 0; i < schedule_count; ++i) {
    if (due(entry_matches(schedule[i], now), now, g_entry_fired[i])) run_entry(schedule[i]);
  }
}
