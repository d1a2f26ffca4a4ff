/*
 * Forks, runs the body in the child and polls for its end every 5 ms; a failed fork gives nullopt,
 * just as a time-out does.
 */
#include "support/bounded.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace testing_support {

std::optional<int> run_bounded(const std::function<int()>& body, int timeout_ms) {
  // Otherwise the child would inherit unwritten stdio text and print it a second time.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    int status = 97;
    try {
      status = body();
    } catch (...) {
      status = 98;
    }
    std::fflush(nullptr);
    // Skips the exit handlers and static destructors copied from the parent.
    _exit(status);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int ws = 0;
  for (;;) {
    pid_t done = waitpid(pid, &ws, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &ws, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
  return WEXITSTATUS(ws);
}

}  // namespace testing_support
