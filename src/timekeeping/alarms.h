// Clock, alarms and schedule.
#pragma once

// Reads the schedule file tovril.sch.
void load_schedule();
// Fires the alarms and schedule entries that are due.
void check_alarms();
