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

// Standard output that goes nowhere.
class NullSink final : public OutputSink {
 public:
  void write(std::string_view) override {}
};

// Runs a program of the host and waits for it; returns its exit status, or
// -1 when it could not be started.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual int run(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment) = 0;
};

// The host's file system under the DOS services that replace a file: host
// paths, and the host's own numbers as file handles.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The file `path` names, every symbolic link on the way followed, also a
  // last link whose target does not exist yet (the place that target will
  // be made); `path` itself when it names nothing (yet).
  virtual std::filesystem::path resolve(const std::filesystem::path& path) = 0;
  // How the file at `path` (resolved) can be given new contents: a new file
  // renamed over it (also where it does not exist yet), only in place (the
  // directory takes no new file, or the file has several names), or not at
  // all (it is not a regular file, or nobody may write it).
  enum class Replace { by_rename, in_place, not_at_all };
  virtual Replace how_to_replace(const std::filesystem::path& path) = 0;
  // Opens the existing regular file `path` for writing from its start,
  // never blocking and never taking a terminal; the handle, or -1.
  virtual int open_existing(const std::filesystem::path& path) = 0;
  // Cuts the file off at the handle's position.
  virtual bool truncate(int handle) = 0;
  // Creates a new, empty file for writing whose name begins with `prefix`
  // and is not in use in `dir`. It gets the permission bits of `like` where
  // that file exists, else those the host gives a new file. Fails where
  // `like` exists but may not be written (no write permission for anyone
  // counts as read-only). Returns the handle and sets `made`, or -1.
  virtual int create_unique(const std::filesystem::path& dir, const std::string& prefix,
                            const std::filesystem::path& like, std::filesystem::path& made) = 0;
  // Returns the number of bytes written (fewer when the disk is full), or -1.
  virtual int write(int handle, const uint8_t* data, int count) = 0;
  // Returns once everything written through `handle` is on the disk.
  virtual bool commit(int handle) = 0;
  virtual bool close(int handle) = 0;
  // Puts `from` in the place of `to` in one step (a reader sees the old
  // file or the new one, never neither) and commits the directory.
  virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual bool remove(const std::filesystem::path& path) = 0;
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

  // Replacing a file safely, with DOS's handle services. Without a file
  // system bound (set_files) each of them fails.
  void set_files(FileSystem* files) { files_ = files; }
  // Create temporary file (INT 21h function 5Ah): a new empty file, open for
  // writing, in the directory of the file `name` stands for (where `name` is
  // a symbolic link, the directory of the file it points to), with that
  // file's permission bits. Its full name goes to `temp_name`, the one name
  // with a directory part that rename_file and delete_file take. Returns
  // the handle, or -1 (also when `name` is a read-only file).
  int create_temp_file(std::string_view name, std::string& temp_name);
  // How the file `name` stands for can be replaced: a temporary file
  // renamed over it, written in place, or not at all (a device, a FIFO, a
  // read-only file; also where no file system is bound).
  FileSystem::Replace replace_way(std::string_view name);
  // Open file for writing (3Dh): the existing regular file `name` stands for,
  // its position at the start. Returns the handle, or -1.
  int open_for_writing(std::string_view name);
  // Write to handle (40h): the count written, short when the disk is full,
  // or -1. A count of 0 cuts the file off at the handle's position, as DOS
  // does.
  int write_file(int handle, const void* data, int count);
  // Commit file (68h): everything written is on the disk when it returns true.
  bool commit_file(int handle);
  // Close handle (3Eh).
  bool close_file(int handle);
  // Rename file (56h): the temporary file `temp_name` takes the place of
  // `name` in one step, replacing it where it exists (a symbolic link stays:
  // the file it points to is replaced).
  bool rename_file(const std::string& temp_name, std::string_view name);
  // Delete file (41h) of a temporary file not renamed.
  bool delete_file(const std::string& temp_name);

  // Time of day and date. On a real clock these are the host's local time;
  // a test can fix the wall clock at a moment from which the machine's
  // clock then runs.
  void set_wall_clock(std::time_t at);
  // The host's name of the local time zone those are in ("UTC", "CET"), as
  // the host gives it; empty where it gives none (and on a fixed wall clock).
  void set_zone_name(std::string name) { zone_name_ = std::move(name); }
  const std::string& zone_name() const { return zone_name_; }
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
  // Runs the command processor: the program COMSPEC names or, when COMSPEC
  // is missing or empty or its program cannot be started, COMMAND.COM (on
  // the host, its own shell). Runs once; returns its status or -1.
  int run_command_processor(const std::vector<std::string>& args);

  // Standard output.
  void set_output(OutputSink* sink) { out_ = sink; }
  OutputSink* output() const { return out_; }
  void print(std::string_view text);
  // Standard error: start-up problems the operator should know of.
  void set_error_output(OutputSink* sink) { err_ = sink; }
  void print_error(std::string_view text);

  // The exit handler list and the end of the program.
  void at_exit(std::function<void()> handler);
  [[noreturn]] void exit(int status);

 private:
  // Microseconds since the epoch on the wall clock: the host's, or the
  // one fixed by set_wall_clock.
  int64_t wall_us() const;
  std::tm local_at(int64_t wall_us) const;
  std::filesystem::path file_place(std::string_view name) const;
  bool own_handle(int handle) const;
  bool forget_temp(const std::string& temp_name);

  const Clock& clock_;
  std::filesystem::path dir_ = ".";
  std::optional<std::time_t> wall_base_;
  std::string zone_name_;
  std::map<std::string, std::string> env_;
  ProcessRunner* runner_ = nullptr;
  FileSystem* files_ = nullptr;
  // Handles open through create_temp_file and open_for_writing, and the
  // temporary files made.
  std::vector<int> handles_;
  std::vector<std::string> temps_;
  OutputSink* out_ = nullptr;
  OutputSink* err_ = nullptr;
  std::vector<std::function<void()>> exit_handlers_;
};

// DOS wildcard match ('*' and '?'), without regard to case.
bool dos_match(std::string_view pattern, std::string_view name);

}  // namespace pc
