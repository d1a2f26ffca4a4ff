// The built program with --lines on a terminal of its own (a pty, readline
// editing) and through pipes, against the simulated IC-271 and TS-440:
// what the terminal shows, typed lines and their echo included, holds the
// program's lines whole and not one escape byte.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "support/run_binary.h"
#include "support/terminal_run.h"

namespace {

namespace fs = std::filesystem;

// Reads the terminal's master side into `seen` until it holds `text`, the
// program's side closes, or 10 s pass; whether `text` came. (No NUL byte
// comes: looking for one reads to the end.) `limit_ms` instead of 10 s.
bool read_until(int master, const std::string& text, std::string& seen, int limit_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  char buffer[4096];
  while (seen.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return seen.find(text) != std::string::npos;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Types lines at the terminal's master side, each followed by Enter, and
// reads what the terminal shows until the answer expected has come.
struct Typist {
  std::string seen;
  bool all_came = true;
  void type(int master, const std::string& line, const std::string& answer) {
    // Enter sends CR; the terminal's cooked mode makes it the line's end.
    std::string typed = line + "\r";
    if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) all_came = false;
    all_came = all_came && read_until(master, answer, seen);
  }
};

// Runs --lines against the simulated IC-271 in a fresh directory, `type`
// typing once the first status line is there and ending the run with
// "quit"; the whole transcript (the terminal's echo included) once the
// program has ended, which it must have done on its own and with `status`.
std::string run_lines(const std::string& name, std::map<std::string, std::string> env,
                      const std::function<void(Typist&, int master)>& type, int status = 0) {
  fs::path dir = fs::temp_directory_path() / ("tovril-" + name + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  env.insert({{"TOVRIL_COM1", "sim"}, {"TOVRIL_AUDIO", "none"}});
  Typist typist;
  testing_support::TerminalRun run =
      testing_support::run_on_terminal({"--lines"}, dir, env, "14.250.00 USB\r\n", [&](pid_t, int master) {
        type(typist, master);
        typist.type(master, "quit", "quit\r\n");
        // Then to the end: the program's side closes once it has ended.
        read_until(master, std::string(1, '\0'), typist.seen);
      });
  fs::remove_all(dir);
  std::string transcript = run.screen + typist.seen;
  EXPECT_TRUE(typist.all_came) << transcript;
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, status);
  return transcript;
}

struct Family {
  const char* name;
  const char* model;
  const char* status;  // the first status line
};
std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

class LinesFamilyBinary : public ::testing::TestWithParam<Family> {};

// On a terminal, readline edits the line and writes no escape byte: every
// line typed gets its one line back, a line the program writes while text
// is half typed stands on a line of its own with the typed text shown
// again after it, nothing comes while nothing changes, and Ctrl-D ends the
// program as "quit" does (status 1: a line failed).
TEST_P(LinesFamilyBinary, OnATerminalEveryLineIsAnsweredAndHalfTypedTextStaysWhole) {
  const Family& f = GetParam();
  fs::path dir = fs::temp_directory_path() / ("tovril-lines-" + std::string(f.name) + std::to_string(getpid()));
  fs::create_directories(dir);
  Typist typist;
  bool idle_quiet = false;
  testing_support::TerminalRun run = testing_support::run_on_terminal(
      {"--lines", std::string("RADIO=") + f.model}, dir, {{"TOVRIL_COM1", "sim"}, {"TOVRIL_AUDIO", "none"}},
      std::string(f.status) + "\r\n", [&](pid_t, int master) {
        typist.type(master, "FREQ=7.050.00", "\n7.050.00\r\n");
        typist.type(master, "mode=xx", "AM FM CW LSB USB\r\n");
        // Tab completes the phrase.
        typist.type(master, "morse sp\t30", "\nMorse speed 30\r\n");
        // Half a line typed, then PgUp: its line, then the half line again.
        const std::string half = "FREQ=7.0\x1b[5~";
        typist.all_came = typist.all_came && write(master, half.data(), half.size()) == static_cast<ssize_t>(half.size());
        typist.all_came = typist.all_came && read_until(master, "\r        \r7.050.50\r\nFREQ=7.0", typist.seen);
        // Ctrl-U takes the half line back.
        typist.type(master, "\x15status", "\n7.050.50 USB");
        const size_t before = typist.seen.size();
        idle_quiet = !read_until(master, "\n", typist.seen, 1500) || typist.seen.size() == before;
        idle_quiet = idle_quiet && typist.seen.size() - before <= std::string(" VFO-A\r\n").size();
        typist.all_came = typist.all_came && write(master, "\x04", 1) == 1;
        read_until(master, std::string(1, '\0'), typist.seen);
      });
  fs::remove_all(dir);
  const std::string transcript = run.screen + typist.seen;
  EXPECT_TRUE(typist.all_came) << transcript;
  EXPECT_TRUE(idle_quiet) << transcript;
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1) << transcript;
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("\nError: Unknown mode XX: AM FM CW LSB USB\r\n"), std::string::npos) << transcript;
}

// Through pipes: plain lines in, plain lines out, nothing on standard
// error; each line answered, nothing written while the input waits, the
// change of the last line said before the end, status 1 after an error.
TEST_P(LinesFamilyBinary, ThroughPipesEachLineIsAnsweredAndNothingElseIsWritten) {
  const Family& f = GetParam();
  fs::path dir = fs::temp_directory_path() / ("tovril-pipes-" + std::string(f.name) + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string input =
      "(printf 'FREQ=7.050.00\\n'; sleep 1; printf 'MODE=CW\\nmode=xx\\nmorse speed 30\\n'; sleep 1.5; "
      "printf 'up 2\\n')";
  testing_support::BinaryResult r = testing_support::run_shell(
      "cd " + dir.string() + " && " + input + " | TOVRIL_COM1=sim TOVRIL_AUDIO=none " + TOVRIL_BINARY +
      " --lines RADIO=" + f.model + " 2>err.txt; echo \"exit=$?\"; cat err.txt");
  fs::remove_all(dir);
  EXPECT_EQ(r.output, std::string(f.model) + " on COM1\n" + f.status + "\n7.050.00\nCW\n" +
                          "Error: Unknown mode XX: AM FM CW LSB USB\nMorse speed 30\n7.050.20\nexit=1\n");
}

// A device that is not there at start: one line says so, in the port's
// own words, and nothing goes to standard error.
TEST(LinesBinary, AMissingDeviceIsOneLineAndNothingOnStandardError) {
  fs::path dir = fs::temp_directory_path() / ("tovril-missing-" + std::to_string(getpid()));
  fs::create_directories(dir);
  testing_support::BinaryResult r = testing_support::run_shell(
      "cd " + dir.string() + " && sleep 1.5 | TOVRIL_COM1=/dev/ttyNOPE TOVRIL_AUDIO=none " + TOVRIL_BINARY +
      " --lines 2>err.txt; echo \"exit=$?\"; cat err.txt");
  fs::remove_all(dir);
  EXPECT_EQ(r.output, "IC-271 on COM1 ttyNOPE\nttyNOPE: not found\nexit=0\n");
}

INSTANTIATE_TEST_SUITE_P(Families, LinesFamilyBinary,
                         ::testing::Values(Family{"Civ", "IC-271", "14.250.00 USB"},
                                           Family{"Kenwood", "TS-440", "14.250.00 USB VFO-A"}),
                         [](const auto& info) { return std::string(info.param.name); });

// While a program run by EXEC has the terminal, the lines typed are that
// program's: the plain lines read none of them meanwhile (the machine goes
// on waiting beside the program for the radio and the clients only).
TEST(LinesBinary, AProgramRunByExecReadsTheTerminalItself) {
  std::string transcript = run_lines("lines-exec", {{"COMSPEC", "/bin/sh"}}, [](Typist& typist, int master) {
    // The program reads a moment after the line came: meanwhile the line
    // waits for it, and a front end that read the terminal would take it.
    typist.type(master, "EXEC=echo ready; sleep 0.3; read x; echo \"got $x\"", "ready\r\n");
    typist.type(master, "FREQ=7.050.00", "got FREQ=7.050.00\r\n");
    typist.type(master, "status", "14.250.00 USB\r\n");
  });
  EXPECT_EQ(transcript.find("7.050.00 USB"), std::string::npos) << "the program's line was not a command";
}

}  // namespace
