// The built program on a real terminal, inside tmux: what a person sees and
// the terminal it leaves behind. The only tests that take real time; each
// waits for what it expects with a deadline, never for a fixed time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "state/settings.h"
#include "support/background_binary.h"
#include "support/pty.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) { return testing_support::run_shell(command).output; }

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// A tmux server of its own with one 80x25 window running sh in a fresh
// directory, with no LANG so the program must find a UTF-8 codeset itself.
class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    socket_ = "tovril-test-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : socket_) {
      if (ch == '/') ch = '-';
    }
    dir_ = fs::temp_directory_path() / socket_;
    fs::create_directories(dir_);
    std::string shell = "cd " + shell_quoted(dir_.string()) + " && env -u LANG -u LC_ALL TERM=screen PS1='$ ' sh";
    tmux("new-session -d -s t -x 80 -y 25 " + shell_quoted(shell));
    ASSERT_TRUE(eventually([&] { return screen().find('$') != std::string::npos; })) << screen();
  }

  void TearDown() override {
    if (socket_.empty()) return;
    tmux("kill-server");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string tmux(const std::string& args) {
    return run("tmux -L " + shell_quoted(socket_) + " -f /dev/null " + args + " 2>&1");
  }
  void type_line(const std::string& line) {
    tmux("send-keys -t t -l " + shell_quoted(line));
    tmux("send-keys -t t Enter");
  }
  std::string screen() { return tmux("capture-pane -p -t t"); }
  std::string row(int n) {  // 1-based
    std::istringstream lines(screen());
    std::string line;
    for (int i = 0; i < n && std::getline(lines, line); ++i) {
    }
    return line;
  }
  // Runs the program in the window; its pid goes to a file, then its exit
  // status, then the terminal modes after it.
  // `env` goes before the program's command (TERM=vt100).
  void start_program(const std::string& args, const std::string& env = "") {
    type_line("stty -a > before; " + env + " sh -c 'echo $$ > pid; exec " TOVRIL_BINARY " " + args +
              "' > stdout.log; echo \"rc=$?\" > rc; stty -a > after");
  }
  pid_t program_pid() {
    pid_t pid = 0;
    eventually([&] { return (std::ifstream(dir_ / "pid") >> pid) && pid > 0; });
    return pid;
  }
  bool program_ended() { return read_text(dir_ / "after").find("speed") != std::string::npos; }
  // The Alt-Z shell's prompt on the last line written (the terminal's
  // screen still holds the earlier shell's lines).
  bool shell_prompt_shown() {
    std::string text = screen();
    size_t end = text.find_last_not_of("\n ");
    size_t start = text.rfind('\n', end);
    return end != std::string::npos && text.compare(start == std::string::npos ? 0 : start + 1, 8, "[TOVRIL]") == 0;
  }

  std::string socket_;
  fs::path dir_;
};

constexpr char kMessage[] = "ERROR! Unknown command: HELLO";

TEST_F(TmuxTest, ShowsTheMessageThenLeavesTheShellAsItWas) {
  start_program("HELLO");
  ASSERT_TRUE(eventually([&] { return screen().find(kMessage) != std::string::npos; })) << screen();
  EXPECT_NE(row(20).find(kMessage), std::string::npos) << screen();
  EXPECT_EQ(screen().find("stty"), std::string::npos) << "the program's screen replaces the shell's";

  // Then the main screen opens; ESC leaves it.
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "after"), read_text(dir_ / "before"));
  EXPECT_EQ(read_text(dir_ / "stdout.log"), "") << "the screen goes to the terminal, not to standard output";
  type_line("echo typed-after");
  EXPECT_TRUE(eventually([&] { return screen().find("\ntyped-after") != std::string::npos; })) << screen();
}

TEST_F(TmuxTest, BatchErrorAfterTheScreenWasShownStaysReadable) {
  // A settings file whose port cannot open: start-up shows "Can't open
  // com_port" on the screen (the terminal starts), then the batch run ends
  // with the same error on standard output, which is this terminal.
  SettingsRecord s = builtin_settings();
  s.port_irq = 9;
  SettingsImage image = settings_to_image(s);
  std::ofstream(dir_ / "tovril.cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  type_line("clear; " TOVRIL_BINARY " FREQ=14.250.00; echo \"rc=$?\" > rc");
  ASSERT_TRUE(eventually([&] { return read_text(dir_ / "rc") == "rc=1\n"; })) << screen();
  EXPECT_TRUE(eventually([&] { return screen().find("ERROR! - Can't open com_port") != std::string::npos; },
                         std::chrono::seconds(2)))
      << screen();
}

TEST_F(TmuxTest, TerminateWhileShownRestoresTheTerminal) {
  start_program("HELLO");
  pid_t pid = program_pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(eventually([&] { return screen().find(kMessage) != std::string::npos; })) << screen();
  kill(pid, SIGTERM);
  ASSERT_TRUE(eventually([&] { return program_ended(); }, std::chrono::seconds(2))) << "ends at once";
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=143\n");
  EXPECT_EQ(read_text(dir_ / "after"), read_text(dir_ / "before"));
}

TEST_F(TmuxTest, ClosingTheTerminalEndsTheProgram) {
  // The shell outlives the program: it ends on the hang-up only once its
  // foreground job has. Were it to go first, the program's process group
  // would be orphaned and the kernel would send it SIGHUP and SIGCONT; a
  // SIGCONT while the leak checker of a sanitizer build stops the exiting
  // program to scan it leaves the two waiting on each other for ever.
  type_line("trap 'exit 129' HUP");
  start_program("HELLO");
  pid_t pid = program_pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(eventually([&] { return screen().find(kMessage) != std::string::npos; })) << screen();
  tmux("kill-server");
  socket_.clear();
  auto gone = [&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  };
  EXPECT_TRUE(eventually(gone));
  if (!gone()) kill(pid, SIGKILL);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// A terminal type the system does not know: the display comes up through
// a fallback type, and ESC leaves.
TEST_F(TmuxTest, UnknownTermFallsBackAndEscLeaves) {
  start_program("", "TOVRIL_COM1=sim TERM=nosuchterm");
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
}

// A known type that cannot place the cursor gets the plain lines, which
// take the terminal's own line editing and end on "quit".
TEST_F(TmuxTest, DumbTermGetsLinesAndQuitLeaves) {
  start_program("", "TOVRIL_COM1=sim TOVRIL_AUDIO=none TERM=dumb");
  // The harness sends the program's standard output to stdout.log.
  auto said = [&] { return read_text(dir_ / "stdout.log"); };
  ASSERT_TRUE(eventually([&] { return said().find("USB\n") != std::string::npos; })) << said();
  type_line("quit");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
  EXPECT_EQ(said(), "IC-271 on COM1\n14.250.00 USB\n");
}

// The shell's screen after the program is exactly as it was, whatever
// happened to the size meanwhile: the alternate screen restores it; a
// terminal without one (vt100) is left cleared, the prompt at the top.
struct ResizeCase {
  const char* name;
  const char* term;
  int x0, y0, x1, y1;
};
std::ostream& operator<<(std::ostream& os, const ResizeCase& c) { return os << c.name; }

class TmuxResizeTest : public TmuxTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(TmuxResizeTest, ShellScreenComesBackWithoutPiecesOfTheDisplay) {
  const ResizeCase& c = GetParam();
  tmux("resize-window -t t -x " + std::to_string(c.x0) + " -y " + std::to_string(c.y0));
  type_line("clear; echo marker-one; echo marker-two");
  ASSERT_TRUE(eventually([&] { return row(1) == "marker-one" && row(2) == "marker-two"; })) << screen();
  start_program("", std::string("TOVRIL_COM1=sim TERM=") + c.term);
  ASSERT_TRUE(eventually([&] { return screen().find("Tovril v") != std::string::npos; })) << screen();
  tmux("resize-window -t t -x " + std::to_string(c.x1) + " -y " + std::to_string(c.y1));
  // The display is drawn again at the new size (its clock ticks meanwhile).
  std::string at_new_size = screen();
  ASSERT_TRUE(eventually([&] { return screen() != at_new_size; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  // The shell's next prompt, on a line of its own.
  ASSERT_TRUE(eventually([&] { return screen().find("\n$\n") != std::string::npos || row(1) == "$"; })) << screen();
  std::string after = screen();
  for (const char* piece : {"MAIN MENU", "IC-271", "\u2551", "\u2502"})
    EXPECT_EQ(after.find(piece), std::string::npos) << piece << " left in\n" << after;
  if (std::string(c.term) == "vt100") {
    EXPECT_EQ(row(1).rfind("$", 0), 0u) << after;
  } else {
    // A terminal that grows shows lines of its scrollback above (tmux
    // does); the shell's own lines are there, in order, and nothing else.
    EXPECT_NE(after.find("marker-one\nmarker-two\n$ stty"), std::string::npos) << after;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TmuxResizeTest,
                         ::testing::Values(ResizeCase{"Grow", "screen", 80, 25, 100, 30},
                                           ResizeCase{"FromTooSmall", "screen", 70, 20, 80, 25},
                                           ResizeCase{"Vt100", "vt100", 80, 25, 100, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the network port listens, its clients are counted in column 45,
// between the channel and the clock, as they come and go.
TEST_F(TmuxTest, ListeningShowsTheClientsOnTheStatusRow) {
  int port = testing_support::free_tcp_port();
  start_program("--listen=127.0.0.1:" + std::to_string(port), "TOVRIL_COM1=sim");
  auto clients_shown = [&] {
    std::string status = row(16);
    size_t clock = status.find(':');
    return clock == std::string::npos || clock < 4 ? std::string() : status.substr(clock - 4, 2);
  };
  ASSERT_TRUE(eventually([&] { return clients_shown() == "0 "; })) << screen();
  {
    testing_support::TcpClient first(port), second(port);
    ASSERT_TRUE(first.connected() && second.connected());
    EXPECT_TRUE(eventually([&] { return clients_shown() == "2 "; })) << screen();
  }
  EXPECT_TRUE(eventually([&] { return clients_shown() == "0 "; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
}

// A batch run started from inside the display, for the port the display
// holds: the display waits for that very run, so the run must not wait for
// it. It is refused at once, and the display goes on.
struct InsideCase {
  const char* name;
  const char* keys;        // for tmux send-keys, on the main screen
  const char* typed_line;  // then typed, if any
};
std::ostream& operator<<(std::ostream& os, const InsideCase& c) { return os << c.name; }

class RunFromInsideTest : public TmuxTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(RunFromInsideTest, IsRefusedAtOnceAndTheDisplayGoesOn) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  char runtime_name[] = "/tmp/tovril-run-XXXXXX";
  ASSERT_NE(mkdtemp(runtime_name), nullptr);
  fs::path runtime = runtime_name;
  std::ofstream(dir_ / "t.sh") << TOVRIL_BINARY " --no-verify FREQ=7.050.00 > run.log; echo rc=$? >> run.log\n";
  std::ofstream(dir_ / "run.tvx") << "EXEC=sh t.sh\n";
  start_program("", "TOVRIL_COM1=" + pty.slave() + " TOVRIL_HANDOFF_DIR=" + runtime.string());
  // The display takes batch runs once its socket is there.
  ASSERT_TRUE(eventually([&] {
    std::error_code ec;
    return !fs::is_empty(runtime, ec) && !ec;
  })) << screen();
  tmux(std::string("send-keys -t t ") + GetParam().keys);
  if (*GetParam().typed_line != '\0') {
    ASSERT_TRUE(eventually([&] { return screen().find("[TOVRIL]") != std::string::npos; })) << screen();
    type_line(GetParam().typed_line);
  }
  EXPECT_TRUE(eventually([&] { return read_text(dir_ / "run.log").find("rc=") != std::string::npos; })) << screen();
  EXPECT_EQ(read_text(dir_ / "run.log"),
            "ERROR! - The Tovril that holds the radio is waiting for this run to end\nrc=1\n");
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

INSTANTIATE_TEST_SUITE_P(Tmux, RunFromInsideTest,
                         ::testing::Values(InsideCase{"MacroExec", "F6 Enter", ""},
                                           InsideCase{"ShellEscape", "M-z", "sh t.sh; exit"}),
                         [](const ::testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

// Keys whose sequences the terminal description does not name (tmux sends
// ESC [ 1 ~ for Home whatever TERM says; rxvt's Home and End; a focus
// report no key sends): none of them is the ESC that leaves the main screen.
TEST_F(TmuxTest, SequencesTheDescriptionDoesNotNameNeverLeave) {
  start_program("", "TOVRIL_COM1=sim TERM=xterm-256color");
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  tmux("send-keys -t t Home End");
  tmux("send-keys -t t -H 1b 5b 37 7e 1b 5b 38 7e 1b 5b 49 1b 5b 32 30 30 7e");
  // Keys are taken in order: F1 opens the help only if nothing before it ended the program.
  tmux("send-keys -t t F1");
  ASSERT_TRUE(eventually([&] { return screen().find("F2 Freq  - Enter") != std::string::npos; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
}

// The Alt-Z shell is interactive on the display's terminal whatever the
// program's own standard streams are (the harness sends its standard
// output to a file).
struct StreamsCase {
  const char* name;
  const char* redirections;  // of the program's own streams
};
std::ostream& operator<<(std::ostream& os, const StreamsCase& c) { return os << c.name; }

class ShellStreamsTest : public TmuxTest, public ::testing::WithParamInterface<StreamsCase> {};

TEST_P(ShellStreamsTest, AreTheTerminal) {
  start_program(GetParam().redirections, "TOVRIL_COM1=sim COMSPEC=/bin/sh");
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  tmux("send-keys -t t M-z");
  ASSERT_TRUE(eventually([&] { return shell_prompt_shown(); })) << "the prompt goes to standard error\n" << screen();
  type_line("test -t 0 && test -t 1 && test -t 2 && echo terminal > streams; exit");
  ASSERT_TRUE(eventually([&] { return screen().find("MAIN MENU") != std::string::npos; })) << screen();
  EXPECT_EQ(read_text(dir_ / "streams"), "terminal\n");
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
}

INSTANTIATE_TEST_SUITE_P(Redirected, ShellStreamsTest,
                         ::testing::Values(StreamsCase{"Output", ""}, StreamsCase{"OutputAndErrors", "2>errors.log"},
                                           StreamsCase{"OutputAndInput", "</dev/null"}),
                         [](const ::testing::TestParamInfo<StreamsCase>& info) {
                           return std::string(info.param.name);
                         });

// F6 lists the macro files of the current directory; Enter on NET runs
// net.tvx against the simulated radio and the status row shows NET.
TEST_F(TmuxTest, F6RunsTheChosenMacroFile) {
  std::ofstream(dir_ / "net.tvx") << "FREQ=7.050.00\nMODE=LSB\n";
  std::ofstream(dir_ / "CQ.TVX") << "MODE=CW\n";
  start_program("", "TOVRIL_COM1=sim");
  ASSERT_TRUE(eventually([&] { return row(16).find("USB") != std::string::npos; })) << screen();
  tmux("send-keys -t t F6");
  ASSERT_TRUE(eventually([&] { return row(5).find("NET") != std::string::npos; })) << screen();
  EXPECT_NE(row(4).find("CQ"), std::string::npos) << screen();
  tmux("send-keys -t t Down Enter");
  EXPECT_TRUE(eventually([&] { return row(16).find("LSB  NET") != std::string::npos; })) << screen();
  EXPECT_EQ(row(5).find("NET"), std::string::npos) << "the list is closed\n" << screen();
  tmux("send-keys -t t Escape");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=0\n");
}

}  // namespace

// While the operator's shell (Alt-Z) has the terminal, the program goes on
// serving its network clients: gets from the last poll, sets on the radio.
// A SIGTERM meanwhile waits for the shell, which keeps the terminal.
TEST_F(TmuxTest, ClientsAreServedWhileTheShellIsOpen) {
  int port = testing_support::free_tcp_port();
  start_program("--listen=127.0.0.1:" + std::to_string(port), "TOVRIL_COM1=sim");
  auto shell_open = [&] { return shell_prompt_shown(); };
  auto main_screen = [&] { return screen().find("MAIN MENU") != std::string::npos; };
  ASSERT_TRUE(eventually([&] { return row(16).find("USB") != std::string::npos; })) << screen();
  testing_support::TcpClient client(port);
  ASSERT_TRUE(client.connected());

  tmux("send-keys -t t M-z");
  ASSERT_TRUE(eventually(shell_open)) << screen();
  client.send("f\nM CW 500\nm\n");
  EXPECT_EQ(client.read(21), "14250000\nRPRT 0\nCW\n500\n");
  type_line("exit");
  ASSERT_TRUE(eventually(main_screen)) << screen();
  EXPECT_TRUE(eventually([&] { return row(16).find("CW") != std::string::npos; })) << screen();

  tmux("send-keys -t t M-z");
  ASSERT_TRUE(eventually(shell_open)) << screen();
  kill(program_pid(), SIGTERM);
  client.send("F 7050000\nf\n");
  EXPECT_EQ(client.read(15), "RPRT 0\n7050000\n");
  type_line("echo typed here > typed");
  EXPECT_TRUE(eventually([&] { return read_text(dir_ / "typed") == "typed here\n"; })) << screen();
  EXPECT_FALSE(program_ended());
  type_line("exit");
  ASSERT_TRUE(eventually([&] { return program_ended(); })) << screen();
  EXPECT_EQ(read_text(dir_ / "rc"), "rc=143\n");
}
