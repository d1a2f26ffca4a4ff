// The built program with --lines on a terminal of its own (a pty in its
// cooked mode, as the shell leaves it) against the simulated IC-271: what
// the terminal shows, typed lines and their echo included, holds exactly
// the program's lines and not one escape byte.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/terminal_run.h"

namespace {

namespace fs = std::filesystem;

// Reads the terminal's master side into `seen` until it holds `text`, the
// program's side closes, or 10 s pass; whether `text` came. (No NUL byte
// comes: looking for one reads to the end.)
bool read_until(int master, const std::string& text, std::string& seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

TEST(LinesBinary, TypedCommandsAndAStepKeyGetTheirLinesAndNoEscapeByte) {
  std::string transcript = run_lines("lines", {}, [](Typist& typist, int master) {
    typist.type(master, "FREQ=7.050.00", "\n7.050.00\r\n");
    typist.type(master, "mode=xx", "AM FM CW LSB USB\r\n\a");
    // The Up key as the terminal sends it.
    typist.type(master, "\x1b[A", "\n7.050.10\r\n");
  }, 1);
  // The echo of the typed lines is the terminal's: an ESC echoed as ^[.
  EXPECT_EQ(transcript,
            "IC-271 on COM1\r\n14.250.00 USB\r\n"
            "FREQ=7.050.00\r\n7.050.00\r\n"
            "mode=xx\r\nError: Unknown mode XX: AM FM CW LSB USB\r\n\a"
            "^[[A\r\n7.050.10\r\n"
            "quit\r\n");
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
}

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
