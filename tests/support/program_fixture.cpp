/*
 * Builds a virtual-clock machine, its DOS services and a station for each test, then drives the
 * program through them and reads back the screen and files. The station refers to the machine, so
 * it is made after it and destroyed before it. The loops are stopped by the machine's time limit,
 * whose exception counts as a normal end here.
 */
#include "support/program_fixture.h"

#include <fstream>
#include <sstream>

#include "command/interpreter.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "state/state_reset.h"
#include "pc/delay.h"

namespace testing_support {

namespace {
// A wait past this much station time means the program under test hangs.
constexpr uint64_t kTestTimeLimitUs = 3600ULL * 1000000ULL;
}  // namespace

ProgramTest::ProgramTest() {
  machine_ = std::make_unique<pc::Machine>(std::make_unique<pc::VirtualClock>());
  pc::set_machine(machine_.get());
  station_ = std::make_unique<Station>(*machine_);
  machine_->set_display(&display_);
  machine_->set_time_limit(kTestTimeLimitUs);
  machine_->dos().set_output(&output_);
  machine_->dos().set_error_output(&errors_);
  machine_->dos().set_runner(&runner_);
  machine_->dos().set_files(&files_);
  machine_->dos().set_environment({{"COMSPEC", "/bin/sh"}});
  // Sunday 2026-12-20 12:00:00.
  machine_->dos().set_wall_clock(1797768000);
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    // Parameterised tests have slashes in their names: Steps/FrequencyStepTest becomes
    // Steps_FrequencyStepTest. The name must stay one folder level, since the destructor takes the
    // parent of dir_ for the process's folder.
    if (c == '/') c = '_';
  }
  dir_ = std::filesystem::temp_directory_path() / ("tovril-test-" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  machine_->dos().set_directory(dir_);
  state::reset_program_state();
  install_program_hooks();
  delay_ms(*machine_, 0);  // the delay's first call, as start-up makes it
}

ProgramTest::~ProgramTest() {
  state::reset_program_state();
  station_.reset();
  pc::set_machine(nullptr);
  machine_.reset();
  // Failures go into ec because a destructor must not throw; removing the process's folder simply
  // fails while another test's folder is still in it.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  // The process's folder goes with its last test (a test runs alone in its
  // process under ctest).
  std::filesystem::remove(dir_.parent_path(), ec);
}

// The machine keeps its clock, files and screen; references taken from station() before this call
// dangle after it.
void ProgramTest::restart_program() {
  state::reset_program_state();
  // A fresh station is a fresh program: what each layer kept of the last
  // run goes with the old one.
  station_ = std::make_unique<Station>(*machine_);
}

std::optional<int> ProgramTest::command(const std::string& text) {
  try {
    execute_command(*station_, text);
  } catch (const pc::ProgramExit& e) {
    return e.status;
  }
  return std::nullopt;
}

int ProgramTest::run_program(const std::vector<std::string>& args, const RunOptions& options) {
  return program_main(station(), args, options);
}

std::optional<int> ProgramTest::run_loop(std::chrono::milliseconds span) {
  // Counted from now: a span of 1000 ms begun at 2,000,000 us ends at 3,000,000 us. This replaces
  // the constructor's limit and stays set after the return.
  machine_->set_time_limit(machine_->now_us() + static_cast<uint64_t>(span.count()) * 1000);
  try {
    run_main_loop(station());
  } catch (const pc::ProgramExit& e) {
    return e.status;
  } catch (const pc::TimeLimitReached&) {
  }
  // Time ran out with the program still running, so there is no exit status.
  return std::nullopt;
}

std::optional<int> ProgramTest::run_lines(std::chrono::milliseconds end, LineVerbosity verbosity) {
  // Not counted from now, unlike run_loop: a second call needs a later end to give the program
  // more time.
  machine_->set_time_limit(static_cast<uint64_t>(end.count()) * 1000);
  try {
    run_line_loop(station(), verbosity);
  } catch (const pc::ProgramExit& e) {
    return e.status;
  } catch (const pc::TimeLimitReached&) {
  }
  return std::nullopt;
}

void ProgramTest::type(const std::string& text) {
  // The keys only queue here; the program sees them once a loop runs.
  for (char c : text) machine_->keyboard().push({static_cast<uint8_t>(c), 0});
}

void ProgramTest::press(uint8_t scan) { machine_->keyboard().push({0, scan}); }

uint16_t ProgramTest::cell(int row, int column) const {
  // Rows and columns count from 1 in an 80-column screen: row 2, column 3 is index 82.
  return machine_->video().shown()[(row - 1) * 80 + (column - 1)];
}

std::string ProgramTest::text_at(int row, int column, int length) const {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(cell(row, column + i) & 0xFF);
  return s;
}

std::string ProgramTest::row_text(int row) const { return text_at(row, 1, 80); }

void ProgramTest::write_file(const std::string& name, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // program opens it.
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string ProgramTest::read_file(const std::string& name) const {
  // A missing file reads as an empty string, the same as an empty one.
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testing_support
