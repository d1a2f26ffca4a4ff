/*
 * Starts the program by fork and exec, or a shell command through popen, and gathers standard
 * output and exit status. run_tovril hands start_tovril the write end of a pipe, reads the other
 * end until end of file and only then waits for the process, so output larger than the pipe's
 * buffer cannot block the program for good.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

pid_t start_tovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                   const std::map<std::string, std::string>& env, int out_fd, int err_fd) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    // dup2 leaves close-on-exec off on the copy, so a pipe opened with O_CLOEXEC still reaches the
    // program as descriptor 1.
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(err_fd >= 0 ? err_fd : null_fd, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(TOVRIL_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TOVRIL_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// A process killed by SIGKILL (9) gives 137.
int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

BinaryResult run_tovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::map<std::string, std::string>& env) {
  int pipe_fds[2];
  BinaryResult result;
  // Both ends close on exec: the program holds the write end only as its
  // standard output, so the read below ends when the program does.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  pid_t pid = start_tovril(args, dir, env, pipe_fds[1], -1);
  // The parent must drop its own write end, or the read loop would never see end of file.
  close(pipe_fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  result.status = exit_status(ws);
  return result;
}

BinaryResult run_shell(const std::string& command) {
  BinaryResult r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  int ws = pclose(p);
  // Unlike exit_status, a signal gives -1 here.
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return r;
}

}  // namespace testing_support
