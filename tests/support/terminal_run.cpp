/*
 * Runs the program in a child on a new pseudo-terminal while the parent plays the terminal. One
 * loop collects output, calls `act` once when `ready` shows up and enforces the deadline; the
 * child is then reaped and the modes read again before the master closes.
 */
#include "support/terminal_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testing_support {

TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                            const std::map<std::string, std::string>& env, const std::string& ready,
                            const std::function<void(pid_t pid, int master)>& act, int limit_ms) {
  TerminalRun run;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  char name[128] = "";
  pid_t pid = forkpty(&master, name, nullptr, &size);
  if (pid < 0) return run;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    ::setenv("TERM", "xterm", 1);
    for (const auto& [key, value] : env) {
      // Asked in the child, where forkpty has made the slave standard input.
      const char* own = ttyname(STDIN_FILENO);
      ::setenv(key.c_str(), value == "$TTY" && own != nullptr ? own : value.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(TOVRIL_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TOVRIL_BINARY, argv.data());
    _exit(127);
  }
  run.slave = name;
  // On Linux the master reports the slave's modes, which also works after the program has closed
  // its side.
  tcgetattr(master, &run.before);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  bool acted = false;
  char buffer[4096];
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{master, POLLIN, 0};
    // Waits 50 ms at most before the loop looks at the deadline again.
    if (poll(&p, 1, std::min(left, 50)) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // the program's side closed: it has ended
      run.screen.append(buffer, static_cast<size_t>(n));
    }
    // Searches all the output so far, so a `ready` split over two reads is still found; an empty
    // one matches at once.
    if (!acted && run.screen.find(ready) != std::string::npos) {
      acted = true;
      if (act) act(pid, master);
    }
  }
  int ws = 0;
  // Also reaps a child killed at the deadline, whose status is then 137.
  waitpid(pid, &ws, 0);
  run.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  tcgetattr(master, &run.after);
  close(master);
  return run;
}

}  // namespace testing_support
