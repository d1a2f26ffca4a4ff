/*
 * Shows two pages of fixed text in turn until ESC, for the main help or for a pair another caller
 * passes in. show_help hands its two tables to show_help_screen, whose loop draws a page, waits
 * for a key and then turns or leaves. Every turn draws the whole page again from its table. The
 * only state is the pointer to the page shown, so each call starts at the first page.
 */
#include "ui/help.h"

#include "state/settings.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "ui/help_screen.h"
#include "ui/main_screen.h"
#include "state/station.h"

// PC character set: 18h up arrow, 19h down arrow; 11h, C4h and D9h together
// draw the Enter key.
const HelpLine main_help_first_page[] = {
    {4, 2, " F1 Help  - Brings up this menu.  Press ESC to quit."},
    {6, 2, " F2 Freq  - Enter a new operating frequency for the radio.  The format is:"},
    {7, 2, "            MHZ.KHZ.HZ.  If the desired frequency is less than 1 MHz enter it"},
    {8, 2, "            as 0.KHZ.HZ.  A minimum of 8 (typically 9) characters are needed."},
    {10, 2, " F3 Mode  - Use the cursor keys \x18\x19 to select the desired mode (AM, FM, CW,"},
    {11, 2, "            LSB, USB) and press \x11\xC4\xD9 Enter."},
    {13, 2, " F4 VFO   - Toggles between VFO-A and VFO-B."},
    {15, 2, " F5 Memo  - Enter the desired radio memory number.  The radio memory must be"},
    {16, 2, "            properly programmed prior to its selection."},
    {18, 2, " F6 Macro - If any macro files exist, they will be displayed in a list.  Use"},
    {19, 2, "            the cursor keys \x18\x19 PgUp PgDn Home End to select the desired macro"},
    {20, 2, "            file and press \x11\xC4\xD9 Enter.  For more information on macro files,"},
    {21, 2, "            please read the documentation."},
    {23, 72, " [More]"},
    {0, 0, ""},
};

const HelpLine main_help_second_page[] = {
    {4, 2, " F7 Scan  - In MEMO mode, the radio will scan it's own memory channels."},
    {5, 2, "            In VFO mode, the radio will scan frequencies."},
    {7, 2, "            NOTE - Scan is not supported by all radios, most notably Yaesu."},
    {9, 2, " F8 Setup - Enters the SETUP MENU to allow configuration changes to this"},
    {10, 2, "            program.  Configuration parameters include Callsign, Radio, Time"},
    {11, 2, "            Zone, Alarms, Serial Ports and Screen Colors."},
    {13, 2, " \x18\x19 Keys  - In MEMO mode, increments/decrements the radio memory channel."},
    {14, 2, "            In VFO mode, increments/decrements the radio frequency by 1 KHz"},
    {15, 2, "            for VHF/UHF bands or by 100 Hz for HF bands."},
    {17, 2, " PgUp/Dn  - In MEMO mode, increments/decrements the radio memory channel."},
    {18, 2, "            In VFO mode, increments/decrements the radio frequency by 5 KHz"},
    {19, 2, "            for VHF/UHF bands or by 500 Hz for HF bands."},
    {21, 2, " ESC      - Exit to the previous menu/window or exit from the program."},
    {0, 0, ""},
};

namespace {

// 2000 cells: a fill from row 1, column 1 reaches the last cell of row 25.
constexpr int kScreenCells = 80 * 25;

void clear_screen(Station& station) { fill_cells(station, 1, 1, station.settings.text_color, ' ', kScreenCells); }

// The clear comes first because it wipes the whole display, title row included; the text goes on
// last, inside the frame.
void draw_page(Station& station, const HelpLine* page) {
  clear_screen(station);
  draw_frame(station, 2, 1, 24, 80, station.settings.border_color, FrameStyle::single_line, Shadow::none);
  draw_title_bar(station, "HELP");
  // Row 0 ends the page and its text is not drawn. A table without that entry would be read past
  // its end.
  for (const HelpLine* line = page; line->row != 0; ++line) {
    put_string(station, line->row, line->column, station.settings.text_color, line->text);
  }
}

}  // namespace

void show_help_screen(Station& station, const HelpLine* first, const HelpLine* second, bool redraw_main) {
  const HelpLine* page = first;
  for (;;) {
    draw_page(station, page);
    if (read_key(station) == key::kEsc) break;
    // The tables are compared by address, so the keys alternate first, second, first.
    page = page == first ? second : first;
  }
  // Cleared whatever redraw_main says: a caller that passes false gets a blank screen to draw on.
  clear_screen(station);
  // This brings back the fixed parts only; the frequency and the status row return with the next
  // update_status.
  if (redraw_main) draw_main_screen(station);
}

void show_help(Station& station) { show_help_screen(station, main_help_first_page, main_help_second_page, true); }
