// Clock alarms and the schedule: the station identification every ten
// minutes, the WWV propagation report warning at 15, 16 and 17 past the hour
// and the entries of tovril.sch, each shown on the message bar and sent in
// Morse on the second they fall due.
#pragma once

#include "timekeeping/schedule.h"

// Fires the alarms and schedule entries due at this second; returns when
// their announcements and any macro run have ended. Does nothing while the
// setup menu is open. Each event fires at most once in a minute it matches.
void check_alarms();

// The Morse of the alarms, the schedule and the macro picker goes through
// here: send_morse, or a listener a test puts in its place.
using MorseSender = void (*)(const char* text, int speed);
extern MorseSender announce_morse;
