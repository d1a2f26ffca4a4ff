// Runs the built tovril binary, as a script would, and collects what it
// printed and its exit status.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryResult {
  int status = -1;
  std::string output;  // standard output only
};

// Runs TOVRIL_BINARY with `args` in `dir`, standard input from /dev/null,
// with no controlling terminal, with the extra environment `env`.
BinaryResult run_tovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::map<std::string, std::string>& env = {});

// Runs a shell command line (a tool the tests talk to: tmux, groff, rigctl)
// and collects its standard output and exit status.
BinaryResult run_shell(const std::string& command);

}  // namespace testing_support
