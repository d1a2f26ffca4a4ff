/*
 * Holds two text buffers chosen by segment; the mode decides which one shown() returns.
 */
#include "pc/video.h"

namespace pc {

Video::Video() {
  colour_.fill(kBlankCell);
  mono_.fill(kBlankCell);
}

uint16_t* Video::write_access(uint16_t segment) {
  // Asking for write access already counts as use, since later writes through the returned pointer
  // cannot be seen here.
  used_ = true;
  if (segment == kColourSegment) return colour_.data();
  if (segment == kMonoSegment) return mono_.data();
  return nullptr;
}

const uint16_t* Video::read_access(uint16_t segment) const {
  if (segment == kColourSegment) return colour_.data();
  if (segment == kMonoSegment) return mono_.data();
  return nullptr;
}

const uint16_t* Video::shown() const { return read_access(shown_segment()); }

void Video::set_cursor(uint8_t row, uint8_t column) {
  used_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

}  // namespace pc
