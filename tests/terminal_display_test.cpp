// The terminal display on a pseudo-terminal: what it writes to the terminal,
// what it reads from it, and the terminal as it leaves it.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/terminal/terminal_display.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// Holds both ends of a pseudo-terminal: the display under test opens the slave by its path, and
// the test reads and types on the master. The test keeps a slave descriptor of its own as well, so
// it can read the terminal modes before, during and after the display's use of it.
class TerminalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    // ptsname may return a static buffer, so the path is copied at once.
    slave_path_ = ptsname(master_);
    // O_NOCTTY keeps the pair from becoming the test process's controlling terminal.
    slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    set_size(25, 80);
    // Taken before the display exists, as the reference for the tests that check the modes are
    // restored.
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    // An unset TERM leaves saved_term_ empty, and TearDown then unsets it again instead of setting
    // it to an empty text.
    if (const char* term = std::getenv("TERM")) saved_term_ = term;
    setenv("TERM", "xterm-256color", 1);
    display_ = std::make_unique<host::TerminalDisplay>(machine_, slave_path_);
  }

  void TearDown() override {
    // The display goes first, while both ends of the terminal are still open for whatever it
    // writes and restores on leaving.
    display_.reset();
    if (saved_term_) {
      setenv("TERM", saved_term_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  void set_size(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // What the display wrote to the terminal, once it has been quiet a while.
  std::string output(int quiet_ms = 50) {
    std::string text;
    pollfd p{master_, POLLIN, 0};
    // Reads until nothing has come for quiet_ms, so a screen written in several pieces is gathered
    // whole. Each call also drains the master, and the next call returns only what was written
    // since.
    while (poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

  // Types on the terminal and lets the display take it, as the machine does
  // when the terminal's descriptor is ready.
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{display_->fd(), POLLIN, 0};
    // Waits up to two seconds for the bytes to reach the display's descriptor. The display must be
    // active, since before that fd() is -1 and poll would ignore it.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    display_->on_ready();
  }

  // Writes one cell of colour text memory, row and column counted from 0. The low byte is the
  // character and the high byte its colours: 0x1FC9 is character 0xC9 with attribute 0x1F.
  void put(int row, int column, uint16_t cell) {
    machine_.video().write_access(pc::Video::kColourSegment)[row * pc::Video::kColumns + column] = cell;
  }

  // Brings the display up with one cell on the screen and discards the first painting, so the test
  // that follows sees only its own output.
  void start() {
    put(0, 0, 0x1FC9);  // ╔, white on blue
    display_->present(machine_.video());
    ASSERT_TRUE(display_->active());
    output();
  }

  pc::Machine machine_{std::make_unique<pc::VirtualClock>()};
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  termios before_{};
  std::optional<std::string> saved_term_;
  std::unique_ptr<host::TerminalDisplay> display_;
};

TEST_F(TerminalDisplayTest, StartsOnTheFirstScreenOutputOnly) {
  display_->present(machine_.video());
  EXPECT_FALSE(display_->active());
  EXPECT_EQ(display_->fd(), -1);
  EXPECT_EQ(output(), "");

  put(3, 10, 0x1FC9);
  display_->present(machine_.video());
  EXPECT_TRUE(display_->active());
  EXPECT_NE(output().find("╔"), std::string::npos);
}

TEST_F(TerminalDisplayTest, BellAfterTheFirstScreenOutputSoundsOnTheTerminal) {
  display_->bell();
  EXPECT_FALSE(display_->active()) << "a bell alone does not start the terminal";

  put(0, 0, 0x1FC9);
  // No present comes between: the bell itself finds the new screen content, starts the terminal
  // and paints it before sounding.
  display_->bell();
  ASSERT_TRUE(display_->active());
  std::string shown = output();
  EXPECT_NE(shown.find("╔"), std::string::npos);
  EXPECT_NE(shown.find('\a'), std::string::npos);
}

TEST_F(TerminalDisplayTest, DrawsOnlyWhatChanged) {
  start();
  display_->present(machine_.video());
  EXPECT_EQ(output(), "") << "an idle present writes nothing";

  put(12, 40, 0x1FDB);  // █
  display_->present(machine_.video());
  std::string changed = output();
  EXPECT_NE(changed.find("█"), std::string::npos);
  // A full repaint would be at least 80 x 25 = 2000 characters, far above this bound.
  EXPECT_LT(changed.size(), 64u) << "one changed cell is a short write";
}

TEST_F(TerminalDisplayTest, CursorFollowsTheBiosPositionAndHidesOffScreen) {
  // Hidden before the start, so the show sequence looked for below must come from the move to (4,
  // 9).
  machine_.video().set_cursor(255, 255);
  start();
  machine_.video().set_cursor(4, 9);
  display_->present(machine_.video());
  std::string shown = output();
  EXPECT_NE(shown.find("[?25h"), std::string::npos) << "cursor shown";
  // The video position counts from 0 and the terminal's from 1, so (4, 9) becomes 5;10.
  EXPECT_NE(shown.find("\033[5;10H"), std::string::npos) << "cursor at row 5, column 10";

  machine_.video().set_cursor(255, 255);
  display_->present(machine_.video());
  EXPECT_NE(output().find("[?25l"), std::string::npos) << "cursor hidden";
}

TEST_F(TerminalDisplayTest, TypedKeysReachTheBiosBuffer) {
  start();
  type("\033OA");  // cursor up in application mode
  type("\033x");   // Alt-X
  // Two keys in one write: Return stays 13, and the DEL character that terminals send for
  // Backspace arrives as 8.
  type("\r\177");
  pc::Keyboard& k = machine_.keyboard();
  ASSERT_EQ(k.size(), 4u);
  EXPECT_EQ(k.pop().scan, 0x48);
  EXPECT_EQ(k.pop().scan, 0x2D);
  EXPECT_EQ(k.pop().ascii, 13);
  EXPECT_EQ(k.pop().ascii, 8);
}

// Under xterm-256color: keys its description names beyond the standard
// ones (Ctrl-Delete, Alt-Delete, Ctrl-Home), keys it names otherwise (Home
// as tmux and PuTTY send it, rxvt's End), and a sequence no key sends.
TEST_F(TerminalDisplayTest, SequencesOfEveryKindAreTheirKeysOrNothing) {
  struct Case {
    const char* typed;
    std::optional<pc::Keystroke> key;
  };
  // In these sequences the number after the semicolon is the modifier: 5 is Ctrl and 3 is Alt. The
  // last entry must leave the buffer empty.
  const Case cases[] = {
      {"\033[3;5~", pc::Keystroke{0, 0x93}}, {"\033[3;3~", pc::Keystroke{0, 0xA3}},
      {"\033[1;5H", pc::Keystroke{0, 0x77}}, {"\033[1~", pc::Keystroke{0, 0x47}},
      {"\033[8~", pc::Keystroke{0, 0x4F}},   {"\033[I", std::nullopt},
  };
  start();
  pc::Keyboard& k = machine_.keyboard();
  for (const Case& c : cases) {
    type(c.typed);
    if (!c.key) {
      // The + 1 skips the escape character, so a failure message prints only the readable rest.
      EXPECT_TRUE(k.empty()) << c.typed + 1;
      continue;
    }
    ASSERT_EQ(k.size(), 1u) << c.typed + 1;
    pc::Keystroke got = k.pop();
    EXPECT_EQ(got.ascii, c.key->ascii) << c.typed + 1;
    EXPECT_EQ(got.scan, c.key->scan) << c.typed + 1;
  }
}

TEST_F(TerminalDisplayTest, KeypadFollowsNumLock) {
  start();
  // The same keypad 8 is typed twice, first with Num Lock off, which gives cursor up, then with it
  // on, which gives the digit.
  type("\033Ox");
  machine_.keyboard().set_status(pc::Keyboard::kNumLock);
  type("\033Ox");
  pc::Keyboard& k = machine_.keyboard();
  ASSERT_EQ(k.size(), 2u);
  pc::Keystroke off = k.pop();
  pc::Keystroke on = k.pop();
  EXPECT_EQ(off.ascii, 0);
  EXPECT_EQ(off.scan, 0x48);
  EXPECT_EQ(on.ascii, '8');
}

TEST_F(TerminalDisplayTest, SmallTerminalShowsTheNoticeAndResizeRepaints) {
  set_size(20, 60);
  put(0, 0, 0x1FC9);
  // An 'A' on the 25th row, outside the 20 rows the terminal has for now.
  put(24, 0, 0x0741);
  display_->present(machine_.video());
  std::string small = output();
  EXPECT_NE(small.find("╔"), std::string::npos);
  EXPECT_EQ(small.find("A"), std::string::npos) << "row 25 does not fit";
  EXPECT_NE(small.find(host::kSizeNotice), std::string::npos);

  set_size(25, 80);
  // The pair is not this process's controlling terminal, so the resize brings no signal by itself
  // and the test raises it. raise returns after the handler has run, so the next present can
  // already act on it.
  raise(SIGWINCH);
  display_->present(machine_.video());
  std::string repainted = output();
  EXPECT_NE(repainted.find("╔"), std::string::npos);
  EXPECT_NE(repainted.find("A"), std::string::npos);
  EXPECT_EQ(repainted.find(host::kSizeNotice), std::string::npos);
}

TEST_F(TerminalDisplayTest, LeavesTheTerminalAsItWas) {
  start();
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "raw while shown";

  // Destroying the display is what gives the terminal back; the modes are read through the test's
  // own slave descriptor.
  display_.reset();
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
  EXPECT_EQ(after.c_cflag, before_.c_cflag);
}

TEST_F(TerminalDisplayTest, SuspendHandsTheTerminalBackAndResumeRepaints) {
  start();
  display_->suspend();
  termios handed{};
  ASSERT_EQ(tcgetattr(slave_, &handed), 0);
  EXPECT_EQ(handed.c_lflag, before_.c_lflag);
  // Undoes the application mode that the arrow key sequences such as ESC O A depend on, so the
  // next user of the terminal gets the normal ones.
  EXPECT_NE(output().find("\033[?1l"), std::string::npos) << "cursor keys back in normal mode";

  display_->resume();
  std::string back_on = output();
  EXPECT_NE(back_on.find("╔"), std::string::npos);
  EXPECT_NE(back_on.find("\033[?1h"), std::string::npos) << "cursor keys in application mode again";
  termios back{};
  ASSERT_EQ(tcgetattr(slave_, &back), 0);
  EXPECT_EQ(back.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(TerminalDisplayTest, TerminalGoneIsAHangUp) {
  start();
  ::close(slave_);
  // Marked closed so that TearDown does not close the number again, which might by then belong to
  // another file.
  slave_ = -1;
  ::close(master_);
  master_ = -1;
  // Closing the master hangs up the display's side, and poll reports a hang-up whether or not it
  // was asked for.
  pollfd p{display_->fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  display_->on_ready();
  EXPECT_EQ(display_->fd(), -1) << "no more polling";
  try {
    // on_ready returns normally; the exit comes out of the machine's next wait as an exception
    // with status 128 + SIGHUP, which is 129, as a shell reports it.
    machine_.wait_us(1);
    FAIL() << "the program should end";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 128 + SIGHUP);
  }
}

TEST_F(TerminalDisplayTest, NoTerminalStaysHeadless) {
  // The path cannot be opened, so screen content that would otherwise start the display leaves it
  // inactive and without a descriptor to poll.
  display_ = std::make_unique<host::TerminalDisplay>(machine_, "/nonexistent/tty");
  put(0, 0, 0x0741);
  display_->present(machine_.video());
  EXPECT_FALSE(display_->active());
  EXPECT_EQ(display_->fd(), -1);
}

}  // namespace
