#include "timekeeping/alarms.h"

// The alarms and the schedule have not been built yet.
void load_schedule() {}
void check_alarms() {}
