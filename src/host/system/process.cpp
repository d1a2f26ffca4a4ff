#include "host/system/process.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/operator/tell_operator.h"
#include "host/terminal/display.h"

extern char** environ;

namespace host {

std::string prompt_to_ps1(const std::string& prompt, bool bash) {
  std::string ps1;
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] != '$' || i + 1 == prompt.size()) {
      ps1 += prompt[i];
      continue;
    }
    char code = static_cast<char>(std::toupper(static_cast<unsigned char>(prompt[++i])));
    switch (code) {
      case 'P': ps1 += bash ? "\\w" : "${PWD}"; break;
      case 'G': ps1 += ">"; break;
      case 'L': ps1 += "<"; break;
      case 'B': ps1 += "|"; break;
      case 'Q': ps1 += "="; break;
      case '$': ps1 += bash ? "\\$" : "$"; break;
      case '_': ps1 += bash ? "\\n" : "\n"; break;
      default: break;
    }
  }
  return ps1;
}

namespace {

constexpr const char* kHostShell = "/bin/sh";

bool is_bash(const std::string& program) {
  size_t slash = program.rfind('/');
  return program.substr(slash == std::string::npos ? 0 : slash + 1) == "bash";
}

// An interactive bash reads ~/.bashrc, which usually sets its own PS1: give
// it a start-up file that reads the operator's and then sets the prompt.
// Returns the file's path, or "" when it could not be made.
std::string make_bash_rcfile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tovril-rc-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  const char text[] = "[ -f ~/.bashrc ] && . ~/.bashrc\nPS1=$TOVRIL_PS1\n";
  bool ok = ::write(fd, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1);
  close(fd);
  if (!ok) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

std::map<std::string, std::string> machine_environment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  if (env.find("COMSPEC") == env.end()) {
    auto shell = env.find("SHELL");
    env["COMSPEC"] = shell != env.end() && !shell->second.empty() ? shell->second : "/bin/sh";
  }
  return env;
}

namespace {

bool is_command_com(const std::string& program) {
  size_t slash = program.find_last_of("/\\");
  std::string name = program.substr(slash == std::string::npos ? 0 : slash + 1);
  return strcasecmp(name.c_str(), "command.com") == 0;
}

// A child's end as a host source: its pidfd becomes readable when it ends.
class ChildEnd final : public pc::HostSource {
 public:
  explicit ChildEnd(pid_t pid) : fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
  ~ChildEnd() override {
    if (fd_ >= 0) close(fd_);
  }
  ChildEnd(const ChildEnd&) = delete;
  ChildEnd& operator=(const ChildEnd&) = delete;
  bool watching() const { return fd_ >= 0; }
  bool ended() const { return ended_; }
  int fd() const override { return ended_ ? -1 : fd_; }
  void on_ready() override { ended_ = true; }

 private:
  int fd_;
  bool ended_ = false;
};

// In the child: the terminal the display showed on becomes its standard
// input, output and error, whatever the program's own were (a shell with
// standard error in a log file would show no prompt). Async-signal-safe
// calls only, between fork and exec.
void take_terminal(int terminal) {
  int fd = terminal > STDERR_FILENO ? terminal : fcntl(terminal, F_DUPFD, STDERR_FILENO + 1);
  if (fd < 0) return;
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(fd, standard);
  if (fd != terminal) close(fd);
}

// Longest sleep beside the child: any input, device event or the child's
// end wakes the machine sooner.
constexpr uint64_t kBesideSliceUs = 1'000'000;

}  // namespace

int ShellRunner::wait_for_child(int pid) {
  ChildEnd end(pid);
  // On the virtual clock nothing on the host is polled; a kernel without
  // pidfds: the wait blocks, as it would on DOS.
  if (serve_beside_ != nullptr && end.watching() && !machine_.clock().is_virtual()) {
    struct Beside {
      pc::Machine& machine;
      ChildEnd& end;
      Beside(pc::Machine& m, ChildEnd& e) : machine(m), end(e) {
        machine.set_foreground_program(true);
        machine.add_source(&end);
      }
      ~Beside() {
        machine.remove_source(&end);
        machine.set_foreground_program(false);
      }
    } beside(machine_, end);
    while (!end.ended()) {
      machine_.idle(kBesideSliceUs);
      serve_beside_(station_);
    }
  }
  int ws = 0;
  while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  return ws;
}

int ShellRunner::run(const std::string& requested, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& environment) {
  // DOS's own command processor is this host's shell, never a program of
  // that name found somewhere on the PATH.
  const std::string program = is_command_com(requested) ? std::string(kHostShell) : requested;
  std::vector<std::string> argv_text{program};
  for (const std::string& a : args) argv_text.push_back(a == "/c" || a == "/C" ? "-c" : a);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : environment) {
    if (name != "PS1") env_text.push_back(name + "=" + value);
  }
  std::string rcfile;
  auto prompt = environment.find("PROMPT");
  if (prompt != environment.end()) {
    bool bash = is_bash(program);
    std::string ps1 = prompt_to_ps1(prompt->second, bash);
    env_text.push_back("PS1=" + ps1);
    if (bash && args.empty()) {
      rcfile = make_bash_rcfile();
      if (!rcfile.empty()) {
        argv_text.insert(argv_text.begin() + 1, {"--rcfile", rcfile});
        env_text.push_back("TOVRIL_PS1=" + ps1);
      }
    }
  } else if (auto ps1 = environment.find("PS1"); ps1 != environment.end()) {
    env_text.push_back("PS1=" + ps1->second);
  }

  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pc::Display* display = machine_.display();
  // A program run from the display gets the display's terminal.
  int terminal = shown_terminal(display);
  if (display != nullptr) display->suspend();
  // The child reports a failed exec through this pipe (closed unread by a
  // successful one), so that "could not start" is told apart from a
  // program that ran and failed, status 127 included.
  int report[2] = {-1, -1};
  bool reporting = pipe2(report, O_CLOEXEC) == 0;
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    if (terminal >= 0) take_terminal(terminal);
    execvpe(argv[0], argv.data(), envp.data());
    int e = errno;
    if (reporting) {
      ssize_t ignored = ::write(report[1], &e, sizeof e);
      (void)ignored;
    }
    _exit(127);
  }
  if (reporting) close(report[1]);
  int status = -1;
  int exec_error = 0;
  if (pid > 0) {
    if (reporting) {
      while (::read(report[0], &exec_error, sizeof exec_error) < 0 && errno == EINTR) {
      }
    }
    int ws = wait_for_child(pid);
    if (exec_error == 0) status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  } else {
    exec_error = errno;
  }
  if (reporting) close(report[0]);
  if (!rcfile.empty()) unlink(rcfile.c_str());
  if (display != nullptr) display->resume();
  if (status < 0) tell_operator("tovril: cannot start " + program + ": " + std::strerror(exec_error) + "\n");
  return status;
}

}  // namespace host
