// The help screens.
#pragma once

// The main help pages; the main screen is drawn again on leaving.
void show_help();
