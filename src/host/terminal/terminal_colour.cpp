#include "host/terminal/terminal_colour.h"

#include <array>

namespace host {

namespace {

constexpr uint8_t kForeground = 0x0F;
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBackgroundShift = 4;
constexpr uint8_t kBackground = 0x07;
constexpr uint8_t kBlink = 0x80;

// PC colour order to curses colour order, for the eight base colours.
constexpr std::array<int, 8> kCursesOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kCursesGrey = 7;

// A pair is the background times the number of foregrounds plus the
// foreground with its low three bits flipped, so that grey on black, the
// terminal's default pair 0, is pair 0.
int pair_of(int fg, int bg, int foregrounds) { return bg * foregrounds + (fg ^ kCursesGrey); }

}  // namespace

Palette palette_for(int colours, int pairs) {
  if (colours >= 16 && pairs >= 256) return Palette::kSixteen;
  if (colours >= 8 && pairs >= 64) return Palette::kEight;
  return Palette::kNone;
}

int curses_colour(int pc_colour) { return kCursesOfPc[pc_colour & 7] + ((pc_colour & kBright) != 0 ? 8 : 0); }

CellLook look_for(uint8_t attribute, Palette palette) {
  int fg = attribute & kForeground;
  int bg = (attribute >> kBackgroundShift) & kBackground;
  CellLook look;
  switch (palette) {
    case Palette::kSixteen:
      // Blink shows as a bright background, as on a PC with blinking off.
      if ((attribute & kBlink) != 0) bg |= kBright;
      look.pair = pair_of(curses_colour(fg), curses_colour(bg), 16);
      break;
    case Palette::kEight:
      look.pair = pair_of(curses_colour(fg & 7), curses_colour(bg), 8);
      look.bold = (fg & kBright) != 0;
      break;
    case Palette::kNone:
      look.bold = (fg & kBright) != 0;
      look.reverse = bg != 0;
      look.invisible = fg == bg;
      break;
    case Palette::kMono:
      // The monochrome adapter knows four looks: blank (black on black),
      // reverse (black on grey), underline (foreground 1), normal; bit 3
      // adds intensity.
      look.bold = (fg & kBright) != 0;
      if ((fg & 7) == 0 && bg == 0) {
        look.invisible = true;
      } else if ((fg & 7) == 0 && bg == 7) {
        look.reverse = true;
      } else if ((fg & 7) == 1) {
        look.underline = true;
      }
      break;
  }
  return look;
}

int pair_count(Palette palette) {
  switch (palette) {
    case Palette::kSixteen: return 256;
    case Palette::kEight: return 64;
    default: return 1;
  }
}

PairColours pair_colours(int pair, Palette palette) {
  int foregrounds = palette == Palette::kSixteen ? 16 : 8;
  if (palette != Palette::kSixteen && palette != Palette::kEight) return {kCursesGrey, 0};
  return {(pair % foregrounds) ^ kCursesGrey, pair / foregrounds};
}

}  // namespace host
