// The setup menu: five windows over a screen of its own, and the settings
// file written when the operator leaves it after a change.
#pragma once
#include "ui/help_screen.h"

class Station;

// F8: the setup menu, from entry to ESC; returns with the main screen drawn
// again. While it runs the setup active flag (screen/editor.h) is set.
void run_setup_menu(Station& station);
// The setup screen with item `selection` (0 to 4) highlighted, over a
// screen the caller has blanked.
void draw_setup_menu(Station& station, int selection);

extern const HelpLine setup_help_first_page[];
extern const HelpLine setup_help_second_page[];

// The message shown when tovril.cfg could not be written.
constexpr const char* kCantSaveMessage = "Can't save tovril.cfg";
