/*
 * Draws the text-mode frames and scrolling lists of the dialogs straight into screen cells,
 * through the primitives of screen.h. Nothing is kept here between calls: colours come from the
 * station's settings and a list's position from the caller's ScrollList. For a list,
 * scroll_list_key moves only the selection; the next draw_scroll_list brings first_visible into
 * line and repaints the rows.
 */
#include "screen/window.h"

#include "state/settings.h"
#include "screen/screen.h"
#include "state/station.h"

namespace {

// Top-left, bottom-left, top-right, bottom-right, horizontal, vertical, in
// the PC character set.
struct BoxChars {
  uint8_t top_left, bottom_left, top_right, bottom_right, horizontal, vertical;
};

// By FrameStyle.
constexpr BoxChars kBoxStyles[] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // blank
    {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3},  // single line
    {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA},  // double line
};

constexpr int kShadowAttribute = 0x70;  // black on grey

}  // namespace

void draw_frame(Station& station, int top, int left, int bottom, int right, int attribute, FrameStyle style,
                Shadow shadow) {
  // The style is an unchecked index, so kBoxStyles needs one row per FrameStyle, in the enum's
  // order.
  const BoxChars& box = kBoxStyles[static_cast<int>(style)];
  put_cell(station, top, left, attribute, box.top_left);
  put_cell(station, bottom, left, attribute, box.bottom_left);
  put_cell(station, top, right, attribute, box.top_right);
  put_cell(station, bottom, right, attribute, box.bottom_right);
  for (int column = left + 1; column < right; ++column) {
    put_cell(station, top, column, attribute, box.horizontal);
    put_cell(station, bottom, column, attribute, box.horizontal);
  }
  for (int row = top + 1; row < bottom; ++row) {
    put_cell(station, row, left, attribute, box.vertical);
    put_cell(station, row, right, attribute, box.vertical);
  }
  if (shadow == Shadow::blanks) {
    for (int column = left + 1; column <= right + 1; ++column)
      put_cell(station, bottom + 1, column, kShadowAttribute, ' ');
    for (int row = top + 1; row <= bottom + 1; ++row) put_cell(station, row, right + 1, kShadowAttribute, ' ');
  } else if (shadow == Shadow::recoloured) {
    // This band stops at `right`; the loop over the rows below recolours the corner cell at right
    // + 1.
    for (int column = left + 1; column <= right; ++column)
      set_attributes(station, bottom + 1, column, kShadowAttribute, 1);
    for (int row = top + 1; row <= bottom + 1; ++row) set_attributes(station, row, right + 1, kShadowAttribute, 1);
  }
}

void draw_box(Station& station, int top, int left, int bottom, int right) {
  draw_frame(station, top, left, bottom, right, station.settings.border_color, FrameStyle::double_line, Shadow::none);
}

// A name that merely begins with a matches: "AB" against "ABC" gives 0, but "ABC" against "AB"
// gives 67, so the argument order matters. A shorter b ends the loop at its terminator, which
// differs from a's byte there.
int compare_names(const char* a, const char* b) {
  for (int i = 0; a[i] != '\0'; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca - cb;
  }
  return 0;
}

// A shadow lies one cell outside the frame, so it is cleared only if the rectangle passed includes
// it.
void close_window(Station& station, int top, int left, int bottom, int right) {
  for (int row = top; row <= bottom; ++row)
    fill_cells(station, row, left, station.settings.text_color, ' ', right - left + 1);
}

void scroll_into_view(ScrollList& list) {
  // With first_visible 0 and selected 20, first_visible becomes 2 and the selection sits on the
  // last of the 19 rows.
  if (list.selected > list.first_visible + kListPage) {
    list.first_visible = static_cast<int16_t>(list.selected - kListPage);
  } else if (list.selected < list.first_visible) {
    list.first_visible = list.selected;
  }
}

bool scroll_list_key(ScrollList& list, int count, KeyCode key) {
  // An empty list gets last = 0, so the selection rests at 0 instead of -1.
  int last = count > 0 ? count - 1 : 0;
  int s = list.selected;
  switch (key) {
    case key::kUp: s -= 1; break;
    case key::kDown: s += 1; break;
    case key::kPgUp: s -= kListPage; break;
    case key::kPgDn: s += kListPage; break;
    case key::kHome: s = 0; break;
    case key::kEnd: s = last; break;
    default: return false;
  }
  // Page steps may overshoot: PgDn from 5 in a list of 10 gives 23, cut back to 9.
  if (s > last) s = last;
  if (s < 0) s = 0;
  list.selected = static_cast<int16_t>(s);
  return true;
}

void draw_scroll_list(Station& station, ScrollList& list, int count, int left, int right, int text_column,
                      const char* (*entry_text)(Station& station, int index)) {
  scroll_into_view(list);
  int width = right - left - 1;
  for (int i = 0; i < kListRows; ++i) {
    int row = kListTop + 1 + i;
    int entry = list.first_visible + i;
    // Blanking comes first, so no tail of a longer earlier entry remains and rows without an entry
    // end up empty.
    fill_cells(station, row, left + 1, station.settings.text_color, ' ', width);
    if (entry < 0 || entry >= count) continue;
    put_string(station, row, text_column, station.settings.text_color, entry_text(station, entry));
    int attribute = entry == list.selected ? station.settings.hilite_color : station.settings.text_color;
    // Done after the text, so the highlight spans the full inner width, not just the characters
    // written.
    set_attributes(station, row, left + 1, attribute, width);
  }
}
