#include "timekeeping/alarms.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "state/settings.h"
#include "pc/machine.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/message_bar.h"
#include "timekeeping/macros.h"
#include "timekeeping/morse.h"
#include "state/station.h"

MorseSender announce_morse = &send_morse;
MorseSender alarm_morse = &start_morse;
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

constexpr std::array<int64_t, kScheduleSize> never_fired() {
  std::array<int64_t, kScheduleSize> fired{};
  fired.fill(kNever);
  return fired;
}

struct Fired {
  int64_t identification = kNever;
  int64_t wwv = kNever;
  std::array<int64_t, kScheduleSize> entries = never_fired();
};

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

Moment read_moment(Station& station) {
  pc::Dos& dos = station.machine().dos();
  pc::Date date = dos.date();
  pc::TimeOfDay time = dos.time_of_day();
  // The offset moves the hour only: the weekday stays the PC's.
  return {date.weekday, station_hour(station, time.hour), time.minute, time.second, minute_stamp(date, time)};
}

// Due at second 0 of a matching minute, once.
bool due(bool matches, const Moment& now, int64_t& fired) {
  if (!matches || now.second != 0 || fired == now.stamp) return false;
  fired = now.stamp;
  return true;
}

// The banner of an identification or WWV warning: blanked once its Morse
// has ended, at the first pass after it.
struct BannerUp {
  bool up = false;
};

void clear_banner_after_morse(Station& station) {
  BannerUp& banner = station.part<BannerUp>();
  if (!banner.up || morse_sounding(station)) return;
  banner.up = false;
  alarm_display.clear(station);
}

// Every banner fills the bar: it is shown from column 23. The schedule's
// entries wait for their Morse (a key typed meanwhile cancels the macro).
void announce(Station& station, const char* banner, const char* line, const char* morse) {
  station.part<BannerUp>().up = false;
  alarm_display.show(station, banner, line);
  announce_morse(station, morse, kMorseSpeed);
}

// The identification and the WWV warning: through alarm_morse, and the
// banner blanked once their Morse has ended (at once after a sender that
// waits).
void announce_meanwhile(Station& station, const char* banner, const char* line, const char* morse) {
  station.part<BannerUp>().up = true;
  alarm_display.show(station, banner, line);
  alarm_morse(station, morse, kMorseSpeed);
  clear_banner_after_morse(station);
}

bool entry_matches(const ScheduleEntry& e, const Moment& now) {
  return (e.day == 0 || e.day == now.weekday + 1) && e.hour == now.station_hour && e.minute == now.minute;
}

void run_entry(Station& station, const ScheduleEntry& e) {
  char banner[kMessageBarWidth + 1];
  std::snprintf(banner, sizeof banner, kScheduleBanner, e.name);
  char line[sizeof kScheduleLine + sizeof e.name];
  std::snprintf(line, sizeof line, kScheduleLine, e.name);
  announce(station, banner, line, e.name);
  // A key pressed (or a line typed) during the announcement cancels the
  // run, whatever its flag; it is used up.
  if (!take_typed_ahead(station) && e.run != 0) {
    char file_name[sizeof e.name + 4];
    std::snprintf(file_name, sizeof file_name, "%s.TVX", e.name);
    run_macro_file(station, file_name);
    // Unlike F6, an EXEC does not keep the channel text: the program ran
    // flag is the picker's.
    show_macro_name(station, e.name);
  }
  alarm_display.clear(station);
}

}  // namespace

bool alarm_banner_shown(Station& station) { return station.part<BannerUp>().up; }

int station_hour(Station& station, int pc_hour) { return ((pc_hour + station.settings.hour_offset) % 24 + 24) % 24; }

void check_alarms(Station& station) {
  if (setup_active(station)) return;
  clear_banner_after_morse(station);
  const Moment now = read_moment(station);
  Fired& fired = station.part<Fired>();
  if (due(station.settings.id_timer != 0 && now.minute % 10 == 0, now, fired.identification)) {
    char line[sizeof "Station ID " + sizeof station.settings.callsign];
    std::snprintf(line, sizeof line, "Station ID %s", station.settings.callsign);
    announce_meanwhile(station, kIdentificationBanner, line, station.settings.callsign);
  }
  if (due(station.settings.wwv_report != 0 && now.minute >= 15 && now.minute <= 17, now, fired.wwv)) {
    announce_meanwhile(station, kWwvBanner, "WWV propagation report", "WWV");
  }
  const Schedule& table = schedule(station);
  for (int i = 0; i < table.count; ++i) {
    if (due(entry_matches(table.entries[i], now), now, fired.entries[i])) run_entry(station, table.entries[i]);
  }
}
