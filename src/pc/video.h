// Text video: the colour segment (B800h) and the monochrome segment (B000h),
// 80x25 cell words each (character in the low byte, attribute in the high
// byte); the BIOS video mode; the cursor in BIOS coordinates (0-based, 255
// is off the screen).
#pragma once
#include <array>
#include <cstdint>

namespace pc {

class Video {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;
  static constexpr uint16_t kColourSegment = 0xB800;
  static constexpr uint16_t kMonoSegment = 0xB000;
  static constexpr uint16_t kBlankCell = 0x0720;

  Video();

  // Cells of a segment, or nullptr for a segment that holds no text memory.
  // Writing through this marks the screen as used, which starts the terminal.
  uint16_t* write_access(uint16_t segment);
  const uint16_t* read_access(uint16_t segment) const;
  // The segment shown in the current mode.
  const uint16_t* shown() const;
  uint16_t shown_segment() const { return mode_ == 7 ? kMonoSegment : kColourSegment; }

  uint8_t mode() const { return mode_; }
  void set_mode(uint8_t mode) { mode_ = mode; }
  bool monochrome() const { return mode_ == 7; }

  void set_cursor(uint8_t row, uint8_t column);
  uint8_t cursor_row() const { return cursor_row_; }
  uint8_t cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_row_ < kRows && cursor_column_ < kColumns; }

  // True once the program has written the screen or moved the cursor.
  bool used() const { return used_; }

 private:
  std::array<uint16_t, kCells> colour_;
  std::array<uint16_t, kCells> mono_;
  uint8_t mode_ = 3;
  uint8_t cursor_row_ = 0;
  uint8_t cursor_column_ = 0;
  bool used_ = false;
};

}  // namespace pc
