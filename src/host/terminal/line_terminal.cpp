#include "host/terminal/line_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <readline/history.h>
#include <readline/readline.h>

#include "host/options/completion.h"

namespace host {

namespace {

// The lines typed that Up and Down walk back through.
constexpr int kHistoryLines = 500;

// Readline is one per process: the terminal whose lines it hands back.
LineTerminal* g_editing = nullptr;

// The editor's terminal and its modes before the editor took it, for a
// fault signal's handler.
volatile sig_atomic_t g_modes_fd = -1;
termios g_modes{};

void on_line(char* line) {
  if (g_editing != nullptr) g_editing->take_line(line);
}

// PgUp and PgDn as the terminal sends them: each a line of its own at
// once, which the front end steps with as the main screen's key does.
pc::LineInput* g_steps = nullptr;

struct StepBinding {
  const char* sequence;
  rl_command_func_t* command;
};

int page_up(int, int) {
  if (g_steps != nullptr) g_steps->push("\x1b[5~");
  return 0;
}
int page_down(int, int) {
  if (g_steps != nullptr) g_steps->push("\x1b[6~");
  return 0;
}

const StepBinding kStepBindings[] = {{"\x1b[5~", page_up}, {"\x1b[6~", page_down}};

// Tab completes the line from its beginning: the plain lines' words and
// phrases and the command language's keywords, letter case aside.
char* next_completion(const char* text, int state) {
  static std::vector<std::string> words;
  static size_t next = 0;
  if (state == 0) {
    words.clear();
    completion_words("lines", words);
    next = 0;
  }
  const size_t n = std::strlen(text);
  while (next < words.size()) {
    const std::string& w = words[next++];
    if (strncasecmp(w.c_str(), text, n) == 0) return strdup(w.c_str());
  }
  return nullptr;
}

// Whether a byte waits on `fd` now.
bool byte_waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace

void restore_line_terminal_from_signal() {
  const int fd = g_modes_fd;
  if (fd < 0) return;
  g_modes_fd = -1;
  tcsetattr(fd, TCSANOW, &g_modes);
}

// The bell as the lines ring it, and the terminal handed to a program run
// by EXEC as the shell left it, taken back for editing afterwards.
class LineTerminal::EditingDisplay final : public pc::Display {
 public:
  explicit EditingDisplay(pc::Display* inner) : inner_(inner) {}
  void present(const pc::Video& video) override {
    if (inner_ != nullptr) inner_->present(video);
  }
  void bell() override {
    if (inner_ != nullptr) inner_->bell();
  }
  void suspend() override { rl_deprep_terminal(); }
  void resume() override { rl_prep_terminal(0); }
  pc::Display* inner() const { return inner_; }

 private:
  pc::Display* inner_;
};

LineTerminal::LineTerminal(pc::Machine& machine, pc::OutputSink& out, int fd)
    : machine_(machine), out_(out), fd_(fd) {
  machine_.add_source(this);
  machine_.dos().set_output(this);
  if (isatty(fd_) != 1 || g_editing != nullptr) return;
  g_editing = this;
  g_steps = &machine_.line_input();
  editing_ = std::make_unique<EditingDisplay>(machine_.display());
  machine_.set_display(editing_.get());
  // No escape sequence: the terminal is taken as one that can only move
  // back and start a line again. The program's own signal handlers stay;
  // the environment's LINES and COLUMNS are left alone.
  rl_terminal_name = "dumb";
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_change_environment = 0;
  rl_readline_name = "tovril";
  rl_instream = fdopen(dup(fd_), "r");
  // The echo goes to the terminal the keys come from, whatever standard
  // output is (a log file, a pipe).
  const char* name = ttyname(fd_);
  int echo = name != nullptr ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
  rl_outstream = echo >= 0 ? fdopen(echo, "w") : stdout;
  own_echo_ = echo >= 0;
  shares_terminal_ = isatty(STDOUT_FILENO) == 1;
  rl_initialize();
  rl_variable_bind("enable-bracketed-paste", "off");
  rl_variable_bind("enable-meta-key", "off");
  rl_variable_bind("bell-style", "none");
  for (const StepBinding& b : kStepBindings) rl_bind_keyseq(b.sequence, b.command);
  rl_completion_entry_function = &next_completion;
  // The whole line is the word completed, its blanks ("morse speed ") in it.
  rl_completer_word_break_characters = const_cast<char*>("\n");
  rl_completion_append_character = '\0';
  rl_variable_bind("completion-ignore-case", "on");
  using_history();
  stifle_history(kHistoryLines);
  // Saved before the editor puts the terminal in its own modes.
  if (tcgetattr(fd_, &g_modes) == 0) g_modes_fd = fd_;
  rl_callback_handler_install("", &on_line);
}

LineTerminal::~LineTerminal() {
  if (editing_ != nullptr) {
    if (open_) rl_callback_handler_remove();
    g_modes_fd = -1;
    if (machine_.display() == editing_.get()) machine_.set_display(editing_->inner());
    if (rl_instream != nullptr) std::fclose(rl_instream);
    rl_instream = nullptr;
    if (own_echo_) std::fclose(rl_outstream);
    rl_outstream = nullptr;
    g_editing = nullptr;
    g_steps = nullptr;
  }
  if (machine_.dos().output() == this) machine_.dos().set_output(&out_);
  machine_.remove_source(this);
}

void LineTerminal::write(std::string_view text) {
  // Nothing typed, or the lines go elsewhere than the terminal: the line
  // goes out as it is, and nothing more.
  if (editing_ == nullptr || !open_ || !shares_terminal_ || rl_end == 0) {
    out_.write(text);
    return;
  }
  // The typed text goes under blanks, as many as it took.
  std::fputs(("\r" + std::string(static_cast<size_t>(rl_end), ' ') + "\r").c_str(), rl_outstream);
  std::fflush(rl_outstream);
  out_.write(text);
  rl_forced_update_display();
  std::fflush(rl_outstream);
}

void LineTerminal::take_line(char* line) {
  if (line == nullptr) {
    rl_callback_handler_remove();
    hand_over_taken();
    close_input();
    return;
  }
  std::string text = line;
  std::free(line);
  if (!text.empty()) add_history(text.c_str());
  if (text.size() > pc::LineInput::kLineLimit) text.resize(pc::LineInput::kLineLimit);
  // Handed over once readline has begun the next line: a line that is
  // answered at once is then written beside no typed text.
  taken_.push_back(std::move(text));
}

void LineTerminal::hand_over_taken() {
  std::vector<std::string> taken;
  taken.swap(taken_);
  for (std::string& line : taken) machine_.line_input().push(std::move(line));
}

void LineTerminal::end_line() {
  machine_.line_input().push(partial_);
  partial_.clear();
}

void LineTerminal::close_input() {
  machine_.line_input().close();
  open_ = false;
}

void LineTerminal::on_ready() {
  if (editing_ == nullptr) {
    read_plain();
    return;
  }
  // Each byte there to readline, which calls back with a whole line; a
  // terminal that hung up is the end of the input.
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) == 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
    rl_callback_handler_remove();
    close_input();
    return;
  }
  do {
    rl_callback_read_char();
    hand_over_taken();
  } while (open_ && byte_waiting(fd_));
  std::fflush(rl_outstream);
}

void LineTerminal::read_plain() {
  char buffer[4096];
  // Ready means a read does not block: it is not made non-blocking, which
  // would change the shell's own standard input too.
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    if (!partial_.empty()) end_line();
    close_input();
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    char c = buffer[i];
    bool was_cr = after_cr_;
    after_cr_ = c == '\r';
    if (c == '\n' && was_cr) continue;
    if (c == '\n' || c == '\r') {
      end_line();
    } else if (partial_.size() < pc::LineInput::kLineLimit) {
      partial_ += c;
    }
  }
}

}  // namespace host
