// The help screens.
#pragma once

class Station;

// The main help pages; the main screen is drawn again on leaving.
void show_help(Station& station);
