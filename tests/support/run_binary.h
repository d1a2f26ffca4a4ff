// Runs the built tovril binary, as a script would, and collects what it
// printed and its exit status.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryResult {
  int status = -1;
  std::string output;  // standard output only
};

// Starts TOVRIL_BINARY with `args` in `dir` with the extra environment
// `env`, in a session of its own (no controlling terminal: the program runs
// headless), standard input from /dev/null, standard output and error to
// `out_fd` and `err_fd` (to /dev/null where negative). Returns its process.
pid_t start_tovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                   const std::map<std::string, std::string>& env, int out_fd, int err_fd);

// The status a waited-for process ended with: its exit status, or 128 + the
// signal that ended it, as a shell gives it.
int exit_status(int wait_status);

// Runs TOVRIL_BINARY with `args` in `dir`, standard input from /dev/null,
// with no controlling terminal, with the extra environment `env`.
BinaryResult run_tovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::map<std::string, std::string>& env = {});

// Runs a shell command line (a tool the tests talk to: tmux, groff, rigctl)
// and collects its standard output and exit status.
BinaryResult run_shell(const std::string& command);

}  // namespace testing_support
