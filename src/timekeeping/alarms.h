// Clock alarms and the schedule: the station identification every ten
// minutes, the WWV propagation report warning at 15, 16 and 17 past the hour
// and the entries of tovril.sch, each shown on the message bar and sent in
// Morse on the second they fall due.
#pragma once

#include "state/hook.h"
#include "timekeeping/schedule.h"

class Station;

// Fires the alarms and schedule entries due at this second. The
// identification and the WWV warning sound on after it returns
// (alarm_morse), their banner blanked at the first check after their
// Morse; a schedule entry returns when its announcement and its macro have
// ended. Does nothing while the setup menu is open. Each event fires at most once in a minute
// it matches.
void check_alarms(Station& station);

// The Morse of the schedule's entries goes through here: send_morse (which
// waits for it), or a listener a test puts in its place.
using MorseSender = void (*)(Station& station, const char* text, int speed);
extern MorseSender announce_morse;
// The Morse of the identification and the WWV warning: start_morse, so
// that the station goes on while it sounds (on the main screen the banner
// stays whole meanwhile: see alarm_banner_shown); or a listener.
extern MorseSender alarm_morse;

// Whether the banner of an identification or WWV warning stands on the
// message bar: from the moment it is shown until the first check after its
// Morse. The status row is not drawn over it meanwhile.
bool alarm_banner_shown(Station& station);

// What an event shows while it is announced: `banner` on the main screen's
// message bar, blanked by `clear` once its Morse (and its macro) ended, or
// `line` ("Station ID W1AW", "WWV propagation report", "Schedule with
// NET") in the plain-line front end. Set at start-up for the front end
// that runs.
struct AlarmDisplay {
  Hook<void(Station& station, const char* banner, const char* line)> show{"alarm_display.show"};
  Hook<void(Station& station)> clear{"alarm_display.clear"};
};
extern AlarmDisplay alarm_display;

// The hour of station time for an hour of the PC's clock: moved by the
// settings' whole-hour offset, 0 to 23.
int station_hour(Station& station, int pc_hour);
