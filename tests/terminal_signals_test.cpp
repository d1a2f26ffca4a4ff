// The built program on a terminal of its own: every signal that ends it
// leaves the terminal as it was, and the operator's own terminal is never
// taken as the radio's serial line.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "support/terminal_run.h"

namespace {

using testing_support::ProgramTest;
using testing_support::run_on_terminal;
using testing_support::TerminalRun;

constexpr tcflag_t kCookedModes = ICANON | ECHO | ISIG;

struct SignalCase {
  const char* name;
  int signo;
};
std::ostream& operator<<(std::ostream& os, const SignalCase& c) { return os << c.name; }

class EndingSignalTest : public ProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingSignalTest, TerminalIsRestored) {
  int signo = GetParam().signo;
  TerminalRun r =
      run_on_terminal({}, dir(), {{"TOVRIL_COM1", "sim"}}, "MAIN MENU", [signo](pid_t pid, int) { kill(pid, signo); });
  ASSERT_FALSE(r.timed_out) << "the signal did not end the program";
  EXPECT_EQ(r.status, 128 + signo);
  EXPECT_EQ(r.after.c_lflag & kCookedModes, r.before.c_lflag & kCookedModes);
  // Off the alternate screen, cursor shown, after the picture went up.
  size_t up = r.screen.rfind("\x1b[?1049h");
  ASSERT_NE(up, std::string::npos);
  EXPECT_NE(r.screen.find("\x1b[?1049l", up), std::string::npos);
  EXPECT_NE(r.screen.find("\x1b[?25h", up), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Pipe", SIGPIPE},
                                           SignalCase{"Usr1", SIGUSR1}, SignalCase{"Usr2", SIGUSR2},
                                           SignalCase{"Alarm", SIGALRM}, SignalCase{"Profile", SIGPROF},
                                           SignalCase{"Realtime", SIGRTMIN + 1}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// SIGINT. The display holds the terminal, where Ctrl-C is a key that does
// nothing, and a SIGINT sent all the same changes nothing; a run without
// the display (the plain lines here) ends on it as on SIGTERM, with status
// 128 + the signal.
struct InterruptCase {
  const char* name;
  std::vector<std::string> args;
  const char* ready;
  bool killed;        // a SIGINT sent once ready
  const char* typed;  // then typed on the terminal
  int status;
};
std::ostream& operator<<(std::ostream& os, const InterruptCase& c) { return os << c.name; }

class InterruptTest : public ProgramTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, EndsTheProgramOnlyWithoutTheDisplay) {
  const InterruptCase& c = GetParam();
  TerminalRun r = run_on_terminal(c.args, dir(), {{"TOVRIL_COM1", "sim"}, {"TOVRIL_AUDIO", "none"}}, c.ready,
                                  [&c](pid_t pid, int master) {
                                    if (c.killed) kill(pid, SIGINT);
                                    ssize_t ignored = write(master, c.typed, std::strlen(c.typed));
                                    (void)ignored;
                                  });
  ASSERT_FALSE(r.timed_out) << r.screen;
  EXPECT_EQ(r.status, c.status) << r.screen;
  EXPECT_EQ(r.after.c_lflag & kCookedModes, r.before.c_lflag & kCookedModes);
}

// The display leaves on the ESC typed after, with status 0. The plain
// lines' terminal is in its own modes, where a typed Ctrl-C is a SIGINT.
INSTANTIATE_TEST_SUITE_P(
    Runs, InterruptTest,
    ::testing::Values(InterruptCase{"DisplaySignalled", {}, "MAIN MENU", true, "\x1b", 0},
                      InterruptCase{"DisplayCtrlC", {}, "MAIN MENU", false, "\x03\x1b", 0},
                      InterruptCase{"PlainLinesSignalled", {"--lines"}, "USB", true, "", 128 + SIGINT},
                      InterruptCase{"PlainLinesCtrlC", {"--lines"}, "USB", false, "\x03", 128 + SIGINT}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

// A fault cannot end in order: the terminal is put back and the signal then
// ends the process as it would have. (A sanitizer build reports faults its
// own way.)
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(ProgramTest, FaultSignalRestoresTheTerminalAndStillEndsByIt) {
  TerminalRun r =
      run_on_terminal({}, dir(), {{"TOVRIL_COM1", "sim"}}, "MAIN MENU", [](pid_t pid, int) { kill(pid, SIGSEGV); });
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 128 + SIGSEGV);
  EXPECT_EQ(r.after.c_lflag & kCookedModes, r.before.c_lflag & kCookedModes);
  size_t up = r.screen.rfind("\x1b[?1049h");
  ASSERT_NE(up, std::string::npos);
  EXPECT_NE(r.screen.find("\x1b[?1049l", up), std::string::npos);
}

// The plain lines' editor has the terminal in its own modes: a fault puts
// back the modes it found, and the signal still ends the process.
class LinesFaultTest : public ProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(LinesFaultTest, PutsBackTheModesTheLineEditorFound) {
  const int signo = GetParam().signo;
  TerminalRun r = run_on_terminal({"--lines"}, dir(), {{"TOVRIL_COM1", "sim"}, {"TOVRIL_AUDIO", "none"}}, "USB",
                                  [signo](pid_t pid, int) { kill(pid, signo); });
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 128 + signo);
  EXPECT_EQ(r.after.c_lflag, r.before.c_lflag);
  EXPECT_EQ(r.after.c_iflag, r.before.c_iflag);
  EXPECT_EQ(r.after.c_oflag, r.before.c_oflag);
  EXPECT_EQ(r.after.c_cc[VMIN], r.before.c_cc[VMIN]);
}

INSTANTIATE_TEST_SUITE_P(Faults, LinesFaultTest,
                         ::testing::Values(SignalCase{"Segv", SIGSEGV}, SignalCase{"Abort", SIGABRT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });
#endif

class OwnTerminalTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

// TOVRIL_COM1=/dev/tty, or the terminal's own name: refused, the terminal
// keeps its speed and modes, and the batch run says it has no port.
TEST_P(OwnTerminalTest, IsRefusedAsASerialLine) {
  TerminalRun r = run_on_terminal({"RADIO=TS-440", "FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", GetParam()}}, "", {});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find("the terminal the program runs on, refused"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("Can't open com_port"), std::string::npos) << r.screen;
  EXPECT_EQ(cfgetospeed(&r.after), cfgetospeed(&r.before));
  EXPECT_EQ(r.after.c_lflag & kCookedModes, r.before.c_lflag & kCookedModes);
}

INSTANTIATE_TEST_SUITE_P(Paths, OwnTerminalTest, ::testing::Values("/dev/tty", "$TTY"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "DevTty" : "OwnName");
                         });

}  // namespace
