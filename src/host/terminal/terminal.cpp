#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "host/terminal/display.h"
#include "host/terminal/line_terminal.h"
#include "host/terminal/terminal_cp437.h"
#include "host/terminal/terminal_display.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_modes.h"

namespace host {

namespace {

// curses waits this long after ESC for the rest of a key's sequence; Alt
// with a key arrives as ESC and the key at once.
constexpr int kEscapeDelayMs = 25;

// The signals the program has its own handling for (host::run installs
// it). curses must not replace them: its handlers leave the terminal in
// its own modes on a hang-up.
constexpr std::array<int, 4> kProgramSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

volatile sig_atomic_t g_resized = 0;
void on_window_change(int) { g_resized = 1; }
struct sigaction g_saved_winch {};

// The display that has the terminal, for the ways out that run no
// destructor: std::exit and std::terminate.
TerminalDisplay* g_active = nullptr;
std::terminate_handler g_next_terminate = nullptr;

void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

[[noreturn]] void restore_and_terminate() {
  restore_at_exit();
  if (g_next_terminate != nullptr) g_next_terminate();
  std::abort();
}

void register_last_resort() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(&restore_at_exit);
  g_next_terminate = std::set_terminate(&restore_and_terminate);
}

// The displays that hold a terminal, read by signal handlers.
std::atomic<int> g_holding{0};
static_assert(std::atomic<int>::is_always_lock_free);

// For a fault signal, where nothing but async-signal-safe calls may run: the
// terminal's modes as found and the sequences that leave the alternate
// screen, show the cursor and reset the attributes, prepared at start.
volatile sig_atomic_t g_emergency_fd = -1;
termios g_emergency_modes{};
char g_emergency_text[256];
size_t g_emergency_length = 0;

void prepare_emergency_restore(int fd, const termios* modes) {
  g_emergency_length = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    char* seq = tigetstr(const_cast<char*>(cap));
    if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) continue;
    size_t n = std::strlen(seq);
    if (g_emergency_length + n > sizeof g_emergency_text) break;
    std::memcpy(g_emergency_text + g_emergency_length, seq, n);
    g_emergency_length += n;
  }
  if (modes != nullptr) g_emergency_modes = *modes;
  g_emergency_fd = modes != nullptr ? fd : -1;
}

// The sequence curses took for a key it has no standard code for, as the
// characters it came in.
void push_sequence_of(int code, std::vector<TerminalInput>& inputs) {
  char* sequence = keybound(code, 0);
  if (sequence == nullptr) return;
  for (const char* c = sequence; *c != '\0'; ++c) inputs.push_back({false, static_cast<unsigned char>(*c)});
  std::free(sequence);
}

bool codeset_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

ScreenLayout layout_for(int lines, int columns) {
  if (lines >= pc::Video::kRows && columns >= pc::Video::kColumns)
    return {pc::Video::kRows, pc::Video::kColumns, false, 0};
  if (lines <= 0 || columns <= 0) return {0, 0, false, 0};
  return {std::min(lines - 1, pc::Video::kRows), std::min(columns, pc::Video::kColumns), true, lines - 1};
}

TerminalDisplay::TerminalDisplay(pc::Machine& machine, std::string tty) : machine_(machine), tty_(std::move(tty)) {}

TerminalDisplay::~TerminalDisplay() { restore(); }

bool TerminalDisplay::start() {
  tried_ = true;
  tty_fd_ = ::open(tty_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd_ < 0) return false;
  if (!isatty(tty_fd_)) {
    ::close(tty_fd_);
    tty_fd_ = -1;
    return false;
  }
  have_saved_modes_ = tcgetattr(tty_fd_, &saved_modes_) == 0;

  // With LANG unset the locale is C, whose codeset has no box drawing: every
  // glyph above 7Fh would draw blank.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  saved_locale_ = locale != nullptr ? locale : "C";
  std::setlocale(LC_CTYPE, "");
  if (!codeset_is_utf8()) {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (std::setlocale(LC_CTYPE, name) != nullptr) break;
    }
  }

  // Our handlers go in first: curses installs its own only where it finds
  // the default action. Checked again after newterm all the same.
  std::array<struct sigaction, kProgramSignals.size()> ours{};
  for (size_t i = 0; i < kProgramSignals.size(); ++i) sigaction(kProgramSignals[i], nullptr, &ours[i]);
  struct sigaction winch {};
  winch.sa_handler = on_window_change;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &g_saved_winch);
  g_resized = 0;

  int in_fd = ::fcntl(tty_fd_, F_DUPFD_CLOEXEC, 0);
  out_ = in_fd >= 0 ? ::fdopen(tty_fd_, "w") : nullptr;
  in_ = out_ != nullptr ? ::fdopen(in_fd, "r") : nullptr;
  // TERM unknown or unable to place the cursor (dumb): a fallback that
  // nearly every terminal emulator understands, rather than no display.
  std::string why;
  std::string type = usable_terminal_type(tty_fd_, why);
  if (in_ != nullptr && !type.empty()) screen_ = newterm(type.c_str(), out_, in_);
  if (screen_ == nullptr) {
    // No usable terminal description (TERM unset or unknown): headless.
    if (in_ != nullptr) std::fclose(in_);
    else if (in_fd >= 0) ::close(in_fd);
    if (out_ != nullptr) std::fclose(out_);
    else ::close(tty_fd_);
    in_ = out_ = nullptr;
    tty_fd_ = -1;
    sigaction(SIGWINCH, &g_saved_winch, nullptr);
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
    return false;
  }
  set_term(screen_);
  for (size_t i = 0; i < kProgramSignals.size(); ++i) {
    struct sigaction now {};
    sigaction(kProgramSignals[i], nullptr, &now);
    if (now.sa_handler != ours[i].sa_handler) sigaction(kProgramSignals[i], &ours[i], nullptr);
  }

  raw();
  noecho();
  nonl();  // Enter stays 13 and Ctrl-J 10
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  for (const KeypadSequence& k : keypad_sequences()) define_key(k.sequence, k.code);

  palette_ = Palette::kNone;
  if (has_colors() && start_color() == OK) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    palette_ = palette_for(COLORS, COLOR_PAIRS);
    for (int pair = 1; pair < pair_count(palette_); ++pair) {
      PairColours c = pair_colours(pair, palette_);
      init_pair(static_cast<short>(pair), static_cast<short>(c.foreground), static_cast<short>(c.background));
    }
  }
  curs_set(0);
  cursor_shown_ = false;
  cursor_row_ = cursor_column_ = -1;
  repaint_ = true;
  prepare_emergency_restore(tty_fd_, have_saved_modes_ ? &saved_modes_ : nullptr);
  g_active = this;
  ++g_holding;
  register_last_resort();
  machine_.add_source(this);
  return true;
}

void TerminalDisplay::restore() {
  if (screen_ == nullptr) return;
  g_emergency_fd = -1;
  machine_.remove_source(this);
  if (g_active == this) g_active = nullptr;
  --g_holding;
  set_term(screen_);
  if (!suspended_) leave_screen(out_);
  delscreen(screen_);
  screen_ = nullptr;
  if (have_saved_modes_) tcsetattr(tty_fd_, TCSADRAIN, &saved_modes_);
  std::fclose(in_);
  std::fclose(out_);
  in_ = out_ = nullptr;
  tty_fd_ = -1;
  sigaction(SIGWINCH, &g_saved_winch, nullptr);
  std::setlocale(LC_CTYPE, saved_locale_.c_str());
}

void TerminalDisplay::update_size() {
  winsize ws{};
  if (ioctl(tty_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  // Terminals keep, move or drop what was shown when their size changes:
  // the next refresh draws everything.
  clearok(curscr, TRUE);
  repaint_ = true;
}

void TerminalDisplay::draw_cell(int row, int column, uint16_t cell, Palette palette) {
  CellLook look = look_for(static_cast<uint8_t>(cell >> 8), palette);
  wchar_t text[2] = {look.invisible ? L' ' : static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(cell))), 0};
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  if (look.underline) attributes |= A_UNDERLINE;
  cchar_t c;
  setcchar(&c, text, attributes, static_cast<short>(look.pair), nullptr);
  // The bottom right cell of the terminal cannot take the cursor after it;
  // curses draws it and reports ERR, which means nothing here.
  mvadd_wch(row, column, &c);
}

void TerminalDisplay::draw_notice(const ScreenLayout& layout) {
  attr_set(A_REVERSE, 0, nullptr);
  mvaddnstr(layout.notice_row, 0, kSizeNotice, COLS);
  attr_set(A_NORMAL, 0, nullptr);
}

void TerminalDisplay::present(const pc::Video& video) {
  if (screen_ == nullptr) {
    if (tried_ || !video.used() || !start()) return;
  }
  if (suspended_ || hung_up_) return;
  if (g_resized != 0) {
    g_resized = 0;
    update_size();
  }
  Palette palette = video.monochrome() ? Palette::kMono : palette_;
  if (palette != drawn_palette_) repaint_ = true;
  ScreenLayout layout = layout_for(LINES, COLS);
  const uint16_t* cells = video.shown();
  bool changed = false;
  if (repaint_) {
    erase();
    if (layout.notice) draw_notice(layout);
    drawn_palette_ = palette;
  }
  for (int i = 0; i < pc::Video::kCells; ++i) {
    if (cells[i] == drawn_[i] && !repaint_) continue;
    drawn_[i] = cells[i];
    changed = true;
    int row = i / pc::Video::kColumns;
    int column = i % pc::Video::kColumns;
    if (row < layout.rows && column < layout.columns) draw_cell(row, column, cells[i], palette);
  }
  repaint_ = false;

  bool show = video.cursor_visible() && video.cursor_row() < layout.rows && video.cursor_column() < layout.columns;
  if (show != cursor_shown_) {
    curs_set(show ? 1 : 0);
    cursor_shown_ = show;
    changed = true;
  }
  if (show && (video.cursor_row() != cursor_row_ || video.cursor_column() != cursor_column_)) changed = true;
  if (!changed) return;
  if (show) {
    cursor_row_ = video.cursor_row();
    cursor_column_ = video.cursor_column();
    move(cursor_row_, cursor_column_);
  }
  refresh();
}

void TerminalDisplay::bell() {
  // A bell right after the first screen output belongs on the terminal,
  // with the picture it comes with.
  if (screen_ == nullptr && machine_.video().used()) present(machine_.video());
  if (active() && !suspended_) {
    beep();
    return;
  }
  HeadlessDisplay().bell();
}

void TerminalDisplay::suspend() {
  if (!active() || suspended_) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void TerminalDisplay::resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (hung_up_) return;
  reset_prog_mode();
  // The other program may have left anything on the screen, at any size.
  update_size();
  refresh();
  // endwin took the keypad out of application mode; curses would put it
  // back only at its next read, after keys typed meanwhile came in the
  // other mode's sequences.
  keypad(stdscr, TRUE);
}

// Not polled while another program has the terminal, nor once it is gone.
int TerminalDisplay::fd() const { return active() && !suspended_ ? fileno(in_) : -1; }

bool TerminalDisplay::terminal_gone() const {
  pollfd p{fileno(in_), POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  // Ready with nothing to read: the end of the file, which on a terminal in
  // raw mode means it is gone.
  int waiting = 0;
  return ioctl(p.fd, FIONREAD, &waiting) != 0 || waiting == 0;
}

void TerminalDisplay::on_ready() {
  if (!active() || suspended_) return;
  if (terminal_gone()) {
    // Every read would fail at once from now on: stop polling the terminal
    // and end the program as on a hang-up.
    hung_up_ = true;
    machine_.note_signal(SIGHUP);
    return;
  }
  std::vector<TerminalInput> inputs;
  wint_t ch = 0;
  for (int got = wget_wch(stdscr, &ch); got != ERR; got = wget_wch(stdscr, &ch)) {
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
      update_size();
      continue;
    }
    if (got == KEY_CODE_YES && is_described_key_code(static_cast<int>(ch))) {
      push_sequence_of(static_cast<int>(ch), inputs);
      continue;
    }
    inputs.push_back({got == KEY_CODE_YES, static_cast<uint32_t>(ch)});
  }
  for (pc::Keystroke k : decode_keys(inputs, machine_.keyboard().num_lock())) machine_.keyboard().push(k);
}

int shown_terminal(const pc::Display* display) {
  const auto* terminal = dynamic_cast<const TerminalDisplay*>(display);
  return terminal != nullptr && terminal->showing() ? terminal->terminal_fd() : -1;
}

bool display_holds_terminal() { return g_holding.load() > 0; }

void restore_terminal_from_signal() {
  restore_line_terminal_from_signal();
  int fd = g_emergency_fd;
  if (fd < 0) return;
  g_emergency_fd = -1;
  ssize_t ignored = ::write(fd, g_emergency_text, g_emergency_length);
  (void)ignored;
  tcsetattr(fd, TCSANOW, &g_emergency_modes);
}

bool display_can_start(std::string& why) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !isatty(fd)) {
    if (fd >= 0) ::close(fd);
    why = "no controlling terminal to show the display on";
    return false;
  }
  bool usable = !usable_terminal_type(fd, why).empty();
  ::close(fd);
  return usable;
}

bool terminal_is_line_only() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool line_only = isatty(fd) && terminal_type_is_line_only(fd);
  ::close(fd);
  return line_only;
}

std::unique_ptr<pc::Display> make_display(pc::Machine& machine) { return std::make_unique<TerminalDisplay>(machine); }

}  // namespace host
