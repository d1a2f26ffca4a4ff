// The two pages of the setup menu's help. PC character set: 18h up arrow,
// 19h down arrow, 1Bh left arrow, 1Ah right arrow; 11h, C4h and D9h
// together draw the Enter key.
#include "ui/setup.h"

// Each entry is a screen row, a column and the text. Unused row numbers (8, 12, 17) leave the gaps
// between topics. The array is declared without a size and passed as a bare pointer, so the
// closing entry with row 0 marks the end and must stay last. Including ui/setup.h matters too: its
// extern declaration gives this const array external linkage, without which run_setup_menu could
// not link to it.
const HelpLine setup_help_first_page[] = {
    {4, 2, " ARS Callsign - To enter in your callsign, use the"},
    {5, 2, "                cursor keys \x18\x19 to select the field and press \x11\xC4\xD9 Enter."},
    {6, 2, "                Press \x11\xC4\xD9 Enter again to accept or ESC to ignore the changes."},
    {7, 2, "                Press ESC to exit the window."},
    {9, 2, " Radio Model  - Use cursor keys \x18\x19 PgUp PgDn Home End to select the desired"},
    {10, 2, "                radio model and press \x11\xC4\xD9 Enter to accept or ESC to ignore"},
    {11, 2, "                the selection.  Press ESC to exit the window."},
    {13, 2, " Serial Port  - Use cursor keys \x18\x19 to select the desired serial port.  Press"},
    {14, 2, "                \x11\xC4\xD9 Enter to edit the serial port address and IRQ line or you"},
    {15, 2, "                can press ESC to leave it unchanged.  The menu bar indicates"},
    {16, 2, "                the current serial port.  Press ESC to exit the window."},
    {18, 2, " Time Zone &  - Use cursor keys \x18\x19 to select the desired field.  Press \x11\xC4\xD9"},
    {19, 2, " Time Offset    Enter to edit the Time Zone or Time Offset.  These two fields"},
    {20, 2, "                provide a means to display UTC time relative to your own time"},
    {21, 2, "                zone or to display local time with a zero (0) offset.  Press"},
    {22, 2, "                ESC to exit the window."},
    {23, 72, " [More]"},
    {0, 0, ""},
};

// Shown after the first page; the two go to show_help_screen together. Continuation lines are
// indented 16 cells to stand under the text after the dash, at screen column 18. Each \x escape
// fills one cell, so the Enter symbol takes 12 characters here but 3 on screen. Keep the space
// after it: in "\xD9Enter" the E would be read as another hex digit of the escape.
const HelpLine setup_help_second_page[] = {
    {4, 2, " Alarms &     - The Station I.D. alarm, WWV Propagation Report alarm and the"},
    {5, 2, " Morse Code     Morse Code feedback option may be toggled ON/OFF by using the"},
    {6, 2, "                \x11\xC4\xD9 Enter key.  The alarms are both visual and audible (Morse"},
    {7, 2, "                code).  The Station I.D. alarm occurs once every 10 minutes."},
    {8, 2, "                The WWV Propagation Report alarm occurs 3 times at 15, 16 and"},
    {9, 2, "                17 minutes past the hour.  WWV gives the propagation report"},
    {10, 2, "                at 18 minutes past the hour."},
    {12, 2, "                NOTE - The Morse Code feedback option is primarily intended"},
    {13, 2, "                for use by blind amateur radio operators and may prove to be"},
    {14, 2, "                rather annoying for most other users."},
    {16, 2, " Screen Color - Use cursor keys \x18\x19\x1B\x1A to select the desired field.  Press \x11\xC4\xD9"},
    {17, 2, "                Enter to toggle the color selections.  Press ESC to exit the"},
    {18, 2, "                window."},
    {21, 2, "        ALL CHANGES BECOME EFFECTIVE IMMEDIATELY AND ARE AUTOMATICALLY"},
    {22, 2, "      SAVED TO THE CONFIGURATION FILE WHEN YOU EXIT FROM THE SETUP MENU."},
    {0, 0, ""},
};
