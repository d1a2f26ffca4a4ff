// Runs the built tovril binary on a pseudo-terminal of its own, as an
// operator's terminal: its controlling terminal, 80x25, TERM=xterm. The
// test sees everything written to the terminal and its modes afterwards.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct TerminalRun {
  int status = -1;         // exit status, or 128 + the signal that ended it
  std::string screen;      // every byte written to the terminal
  termios before{};        // the terminal's modes before the program ran
  termios after{};         // and after it ended
  std::string slave;       // the terminal's device name
  bool timed_out = false;  // killed after the deadline
};

// Once `ready` appears on the screen, `act` runs with the program's pid and
// the terminal's master side (to type keys or send a signal). The run is
// killed after `limit_ms`. An `env` value "$TTY" becomes the terminal's own
// device name.
TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                            const std::map<std::string, std::string>& env, const std::string& ready,
                            const std::function<void(pid_t pid, int master)>& act, int limit_ms = 10000);

}  // namespace testing_support
