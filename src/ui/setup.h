// The setup menu.
#pragma once

// F8: the setup menu; saves the settings on leaving after a change.
void run_setup_menu();
