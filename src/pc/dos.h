// DOS services the program uses: files in the current directory with DOS's
// case-insensitive names, find first/next, date and time of day, the
// environment, running the command processor, standard output and the exit
// status through the exit handler.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Clock;

// Thrown by Dos::exit once the exit handlers have run; the host's entry point
// (or a test) catches it and ends with `status`.
struct ProgramExit {
  int status;
};

// Where the program's standard output goes.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view text) = 0;
};

// Runs a program of the host and waits for it; returns its exit status, or
// -1 when it could not be started.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual int run(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment) = 0;
};

struct TimeOfDay {
  int hour, minute, second, hundredths;
};

struct Date {
  int year, month, day;
  int weekday;  // 0 Sunday .. 6 Saturday
};

class Dos {
 public:
  explicit Dos(const Clock& clock);

  // Files of the current directory. A name is matched without regard to
  // case (NET.TVX finds net.tvx); a new file is created with the name as
  // given. Names with a directory part are refused.
  void set_directory(std::filesystem::path dir) { dir_ = std::move(dir); }
  const std::filesystem::path& directory() const { return dir_; }
  std::optional<std::filesystem::path> find_file(std::string_view name) const;
  FILE* open_file(std::string_view name, const char* mode) const;
  // Names of the files matching a DOS wildcard pattern such as "*.TVX"
  // (case-insensitive), as they are spelled in the directory, sorted.
  std::vector<std::string> find_files(std::string_view pattern) const;

  // Time of day and date. On a real clock these are the host's local time;
  // a test can fix the wall clock at a moment from which the machine's
  // clock then runs.
  void set_wall_clock(std::time_t at);
  TimeOfDay time_of_day() const;
  Date date() const;

  // The program's environment (a copy of the host's, with COMSPEC always set).
  std::optional<std::string> getenv(const std::string& name) const;
  void setenv(const std::string& name, const std::string& value);
  const std::map<std::string, std::string>& environment() const { return env_; }
  void set_environment(std::map<std::string, std::string> env) { env_ = std::move(env); }

  // Runs a program and waits for it (the command processor for the shell
  // escape and EXEC). Returns its status or -1.
  void set_runner(ProcessRunner* runner) { runner_ = runner; }
  int run(const std::string& program, const std::vector<std::string>& args);

  // Standard output.
  void set_output(OutputSink* sink) { out_ = sink; }
  OutputSink* output() const { return out_; }
  void print(std::string_view text);

  // The exit handler list and the end of the program.
  void at_exit(std::function<void()> handler);
  [[noreturn]] void exit(int status);

 private:
  std::tm local_now() const;

  const Clock& clock_;
  std::filesystem::path dir_ = ".";
  std::optional<std::time_t> wall_base_;
  std::map<std::string, std::string> env_;
  ProcessRunner* runner_ = nullptr;
  OutputSink* out_ = nullptr;
  std::vector<std::function<void()>> exit_handlers_;
};

// DOS wildcard match ('*' and '?'), without regard to case.
bool dos_match(std::string_view pattern, std::string_view name);

}  // namespace pc
