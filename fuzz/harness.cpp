/*
 * Builds a virtual-clock machine and a station around one input, runs the target's body on them
 * and takes them down again. The constructor makes the machine current before it creates the
 * station, then points the machine at the display, sinks and runner held in Parts. Program state
 * is reset both on the way in and on the way out, so nothing carries over to the next input in the
 * same process.
 */
#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/startup.h"
#include "host/serial/serial_binding.h"
#include "pc/delay.h"
#include "pc/uart.h"
#include "state/state_reset.h"

namespace fuzz {

namespace {

// No host program is ever started: the shell escape and EXEC "ran".
class NoPrograms final : public pc::ProcessRunner {
 public:
  int run(const std::string&, const std::vector<std::string>&, const std::map<std::string, std::string>&) override {
    return 0;
  }
};

// One folder per fuzzing process, emptied for each input.
const std::filesystem::path& work_dir() {
  // The process id keeps fuzzers running side by side out of each other's folder.
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tovril-fuzz-" + std::to_string(::getpid()));
  return dir;
}

}  // namespace

// The machine is handed plain pointers to these, so they have to outlive it; parts_ is the first
// member of Session and is destroyed last.
struct Session::Parts {
  pc::NullDisplay display;
  pc::NullSink out, err;
  NoPrograms programs;
  std::vector<std::unique_ptr<host::SimLine>> lines;
};

Session::Session(uint64_t station_limit_us) : parts_(std::make_unique<Parts>()) {
  machine_ = std::make_unique<pc::Machine>(std::make_unique<pc::VirtualClock>());
  pc::set_machine(machine_.get());
  station_ = std::make_unique<Station>(*machine_);
  machine_->set_display(&parts_->display);
  machine_->set_time_limit(station_limit_us);
  machine_->dos().set_output(&parts_->out);
  machine_->dos().set_error_output(&parts_->err);
  machine_->dos().set_runner(&parts_->programs);
  machine_->dos().set_environment({{"COMSPEC", "/bin/sh"}});
  machine_->dos().set_wall_clock(1797768000);  // Sunday 2026-12-20 12:00:00
  std::error_code ec;
  std::filesystem::remove_all(work_dir(), ec);
  std::filesystem::create_directories(work_dir(), ec);
  machine_->dos().set_directory(work_dir());
  state::reset_program_state();
  install_program_hooks();
  delay_ms(*machine_, 0);
}

Session::~Session() {
  for (int i = 0; i < pc::Machine::kComPorts; ++i) machine_->com(i).set_backend(nullptr);
  // The simulated radios go while their machine is there: a scan step
  // they left on its clock is cancelled there.
  parts_->lines.clear();
  state::reset_program_state();
  station_.reset();
  pc::set_machine(nullptr);
  machine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(work_dir(), ec);
}

void Session::attach_simulated_radios() {
  for (int i = 0; i < pc::Machine::kComPorts; ++i) {
    parts_->lines.push_back(std::make_unique<host::SimLine>(*station_));
    machine_->com(i).set_backend(parts_->lines.back().get());
  }
}

void Session::write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(work_dir() / name, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
}

// Only the program's exit and the time limit are caught. An empty limit_is_normal tests false, so
// without one the limit always aborts, which the fuzzer records as a crash.
void Session::run(const std::function<void()>& body, const std::function<bool()>& limit_is_normal) {
  try {
    body();
  } catch (const pc::ProgramExit&) {
  } catch (const pc::TimeLimitReached& t) {
    if (limit_is_normal && limit_is_normal()) return;
    std::fprintf(stderr, "endless wait: still waiting after %llu us of station time\n",
                 static_cast<unsigned long long>(t.limit_us));
    std::abort();
  }
}

// Characters past the width are dropped, not wrapped, and NUL becomes a space. Reading goes on
// until one line too many has begun, which is then cut: "a\nb\nc" with max 2 gives "a" and "b".
// Empty input gives one empty line.
std::vector<std::string> lines_of(const uint8_t* data, size_t size, size_t max, size_t width) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size && lines.size() <= max; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.emplace_back();
    } else if (lines.back().size() < width) {
      lines.back() += c == '\0' ? ' ' : c;
    }
  }
  if (lines.size() > max) lines.resize(max);
  return lines;
}

}  // namespace fuzz
