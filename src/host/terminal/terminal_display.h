// The ncursesw terminal as the machine's display and keyboard.
//
// Nothing touches the terminal until the program first writes the screen:
// a batch run that never does leaves the terminal and standard output alone.
// The screen is opened on the controlling terminal (not standard output, so
// that output redirected to a file gets only the program's own lines); with
// no controlling terminal the display stays headless.
#pragma once
#include <termios.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/terminal/terminal_colour.h"
#include "pc/machine.h"

struct screen;

namespace host {

// Where the 80x25 PC screen goes on a terminal of `lines` x `columns`. A
// smaller terminal shows what fits above a notice on its last line.
struct ScreenLayout {
  int rows;
  int columns;
  bool notice;
  int notice_row;
};
ScreenLayout layout_for(int lines, int columns);

inline constexpr char kSizeNotice[] = "Tovril needs an 80x25 terminal";

class TerminalDisplay final : public pc::Display, public pc::HostSource {
 public:
  // `tty` is the terminal device opened when the screen is first used.
  explicit TerminalDisplay(pc::Machine& machine, std::string tty = "/dev/tty");
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void present(const pc::Video& video) override;
  void bell() override;
  void suspend() override;
  void resume() override;
  bool showing() const override { return active() && !suspended_; }

  int fd() const override;
  void on_ready() override;
  bool reads_terminal() const override { return true; }

  // The terminal is open and shows the screen.
  bool active() const { return screen_ != nullptr && !hung_up_; }
  // The terminal's descriptor while it is open, else -1.
  int terminal_fd() const { return active() ? tty_fd_ : -1; }

  // Puts the terminal back as it was; safe to call more than once.
  void restore();

 private:
  bool start();
  bool terminal_gone() const;
  void update_size();
  void draw_cell(int row, int column, uint16_t cell, Palette palette);
  void draw_notice(const ScreenLayout& layout);

  pc::Machine& machine_;
  std::string tty_;
  bool tried_ = false;
  bool suspended_ = false;
  bool hung_up_ = false;
  bool repaint_ = true;
  int tty_fd_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  screen* screen_ = nullptr;
  termios saved_modes_{};
  bool have_saved_modes_ = false;
  std::string saved_locale_;
  Palette palette_ = Palette::kNone;
  Palette drawn_palette_ = Palette::kNone;
  // The cells as last drawn; a cell is drawn again only when it changed.
  std::array<uint16_t, pc::Video::kCells> drawn_{};
  bool cursor_shown_ = false;
  int cursor_row_ = -1;
  int cursor_column_ = -1;
};

}  // namespace host
