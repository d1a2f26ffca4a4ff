// PC text attributes as terminal colours and video attributes.
//
// A PC attribute byte holds the foreground in bits 0-3 (bit 3 bright), the
// background in bits 4-6 and blink in bit 7. The PC numbers its colours
// black, blue, green, cyan, red, magenta, brown, grey; curses numbers them
// black, red, green, yellow, blue, magenta, cyan, white.
#pragma once
#include <cstdint>

namespace host {

enum class Palette {
  kSixteen,  // 16 colours and 256 pairs: bright colours as colours 8-15
  kEight,    // 8 colours and 64 pairs: a bright foreground is bold
  kNone,     // no colour: bright is bold, a coloured background is reverse
  kMono,     // video mode 7: the monochrome adapter's attributes
};

// The palette a terminal with this many colours and pairs can show.
Palette palette_for(int colours, int pairs);

// The curses colour of a PC colour 0-15.
int curses_colour(int pc_colour);

struct CellLook {
  int pair = 0;  // pair 0 is grey on black
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // draw the cell blank
};

CellLook look_for(uint8_t attribute, Palette palette);

// How many pairs the palette uses, numbered 0..count-1, and the curses
// foreground and background of each.
int pair_count(Palette palette);
struct PairColours {
  int foreground;
  int background;
};
PairColours pair_colours(int pair, Palette palette);

}  // namespace host
