/*
 * Reads and writes character cells directly in video memory, and leaves the video mode, the cursor
 * and the bell to the BIOS. Rows and columns count from 1. The writing functions get their address
 * and the room left from cell_address, which finds the video segment on first use and keeps it
 * with the station. After that the segment changes only when get_video_mode is called again.
 */
#include "screen/screen.h"

#include "pc/bios.h"
#include "state/station.h"

namespace {

// The video segment in use: 0 until the video mode was asked for.
struct ScreenPart {
  uint16_t video_segment = 0;
};

uint16_t& segment(Station& station) { return station.part<ScreenPart>().video_segment; }

// The cell words from (row, column) to the end of the segment; a run that
// passes column 80 goes on at column 1 of the next row. `room` tells how
// many cells there are before the end of the screen, so that no write can
// land outside the video memory.
uint16_t* cell_address(Station& station, int row, int column, int& room) {
  if (segment(station) == 0) get_video_mode(station);
  uint16_t* cells = station.machine().video().write_access(segment(station));
  // Row 16, column 23 is cell 15 * 80 + 22 = 1222. Only this offset is checked, not the column by
  // itself.
  int offset = (row - 1) * pc::Video::kColumns + (column - 1);
  if (cells == nullptr || offset < 0 || offset >= pc::Video::kCells) {
    room = 0;
    return nullptr;
  }
  room = pc::Video::kCells - offset;
  return cells + offset;
}

// Attribute in the high byte, character in the low one: attribute 7 with 'A' gives 0x0741. The
// masks keep a negative character value from spilling into the attribute.
uint16_t cell_word(int attribute, int character) {
  return static_cast<uint16_t>(((attribute & 0xFF) << 8) | (character & 0xFF));
}

}  // namespace

uint16_t video_segment(Station& station) { return segment(station); }

int get_video_mode(Station& station) {
  int mode = pc::bios_get_video_mode(station.machine());
  // Mode 7 is the monochrome text mode, whose video memory lies in a segment of its own.
  segment(station) = mode == 7 ? pc::Video::kMonoSegment : pc::Video::kColourSegment;
  return mode;
}

void put_cell(Station& station, int row, int column, int attribute, int character) {
  int room;
  uint16_t* p = cell_address(station, row, column, room);
  if (room > 0) *p = cell_word(attribute, character);
}

void put_string(Station& station, int row, int column, int attribute, const char* text) {
  int room;
  uint16_t* p = cell_address(station, row, column, room);
  for (int i = 0; i < room && text[i] != '\0'; ++i) {
    p[i] = cell_word(attribute, static_cast<unsigned char>(text[i]));
  }
}

void copy_screen(Station& station, ScreenCopy& copy) {
  copy.cursor = get_cursor(station);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column)
      copy.cells[(row - 1) * 80 + column - 1] = get_cell(station, row, column);
  }
}

void restore_screen(Station& station, const ScreenCopy& copy) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      uint16_t w = copy.cells[(row - 1) * 80 + column - 1];
      put_cell(station, row, column, w >> 8, w & 0xFF);
    }
  }
  set_cursor(station, copy.cursor >> 8, copy.cursor & 0xFF);
}

// A text longer than the field is replaced by asterisks, not cut: 1234 in a width of 3 becomes
// ***. The count stops at width + 1, which is enough to know, and the new terminator falls inside
// the old text.
void fit_field(char* text, int width) {
  int length = 0;
  while (length <= width && text[length] != '\0') ++length;
  if (length <= width) return;
  for (int i = 0; i < width; ++i) text[i] = '*';
  text[width] = '\0';
}

void fill_cells(Station& station, int row, int column, int attribute, int character, int count) {
  int room;
  uint16_t* p = cell_address(station, row, column, room);
  uint16_t w = cell_word(attribute, character);
  for (int i = 0; i < count && i < room; ++i) p[i] = w;
}

void set_attributes(Station& station, int row, int column, int attribute, int count) {
  // Returns before cell_address, which may ask the BIOS for the video mode.
  if (count <= 0) return;
  int room;
  uint16_t* p = cell_address(station, row, column, room);
  for (int i = 0; i < count && i < room; ++i) {
    p[i] = static_cast<uint16_t>((p[i] & 0x00FF) | ((attribute & 0xFF) << 8));
  }
}

uint16_t get_cell(Station& station, int row, int column) {
  if (segment(station) == 0) get_video_mode(station);
  const uint16_t* cells = station.machine().video().read_access(segment(station));
  int offset = (row - 1) * pc::Video::kColumns + (column - 1);
  if (cells == nullptr || offset < 0 || offset >= pc::Video::kCells) return 0;
  return cells[offset];
}

// The BIOS counts rows and columns from 0. A row or column of 0, as the field editor passes when
// it is done, wraps to 255 here; the mask in get_cursor turns a 255 back into 0.
void set_cursor(Station& station, int row, int column) {
  pc::bios_set_cursor(station.machine(), static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

uint16_t get_cursor(Station& station) {
  int row = (pc::bios_cursor_row(station.machine()) + 1) & 0xFF;
  int column = (pc::bios_cursor_column(station.machine()) + 1) & 0xFF;
  return static_cast<uint16_t>((row << 8) | column);
}

void beep(Station& station, int count) {
  for (int i = 0; i < count; ++i) pc::bios_teletype_bell(station.machine());
}
