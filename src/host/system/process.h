// Running host programs for the command processor (shell escape, EXEC).
#pragma once
#include "pc/machine.h"
#include "state/station.h"

namespace host {

// Runs a program in the foreground with the machine's environment; the
// display hands over the terminal meanwhile, and while the display shows,
// that terminal is the program's standard input, output and error. DOS's
// "/c" becomes the POSIX shell's "-c", and a PROMPT in the environment also
// sets PS1.
//
// On the real clock the machine goes on waiting beside the program (its
// serial devices and sockets, never the terminal), and `serve_beside` runs
// after every wake-up: so the network clients are served while a shell is
// open. A signal that ends this program waits until that program has ended.
class ShellRunner final : public pc::ProcessRunner {
 public:
  // Runs programs for `station`, on its machine.
  explicit ShellRunner(Station& station, void (*serve_beside)(Station&) = nullptr)
      : station_(station), machine_(station.machine()), serve_beside_(serve_beside) {}
  int run(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& environment) override;

 private:
  // Waits for the child `pid` to end; returns its wait status.
  int wait_for_child(int pid);
  Station& station_;
  pc::Machine& machine_;
  void (*serve_beside_)(Station&);
};

// DOS prompt codes as a POSIX shell's PS1: $P is the current directory
// (bash's \w, else ${PWD}), $G ">", $L "<", $B "|", $Q "=", $$ "$", $_ a new line.
std::string prompt_to_ps1(const std::string& prompt, bool bash);

// The machine's environment: the host's, with COMSPEC always set (the
// operator's own COMSPEC, else the login shell, else /bin/sh).
std::map<std::string, std::string> machine_environment();

}  // namespace host
