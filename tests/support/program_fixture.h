// A fresh program on a fresh machine for each test: virtual clock, keys by
// script, the screen read back by row and cell, standard output captured,
// the current directory a new empty folder.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/startup.h"
#include "host/system/files.h"
#include "pc/machine.h"
#include "state/station.h"

namespace testing_support {

class RecordingDisplay final : public pc::Display {
 public:
  void present(const pc::Video&) override {}
  void bell() override { ++bells; }
  void suspend() override { ++suspends; }
  void resume() override {}
  int bells = 0;
  int suspends = 0;
};

class CapturedOutput final : public pc::OutputSink {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

class RecordingRunner final : public pc::ProcessRunner {
 public:
  struct Run {
    std::string program;
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
  };
  int run(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& environment) override {
    runs.push_back({program, args, environment});
    return 0;
  }
  std::vector<Run> runs;
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  pc::Machine& machine() { return *machine_; }
  Station& station() { return *station_; }
  // Everything of the program back to how it starts, on the same machine.
  void restart_program();
  const std::filesystem::path& dir() const { return dir_; }

  // Runs one command; returns the exit status if it ended the program.
  std::optional<int> command(const std::string& text);
  // The whole program with these command-line arguments; its exit status.
  int run_program(const std::vector<std::string>& args, const RunOptions& options = {});
  // Runs the main loop for `span` of station time, or until it ends the
  // program; the exit status if it did.
  std::optional<int> run_loop(std::chrono::milliseconds span);
  // Runs the plain-line front end until `end` of station time (counted
  // from the machine's start), or until it ends the program; the exit
  // status if it did.
  std::optional<int> run_lines(std::chrono::milliseconds end, LineVerbosity verbosity = LineVerbosity::normal);

  // Keys into the BIOS buffer: a character, or an extended key by scan code.
  void type(const std::string& text);
  void press(uint8_t scan);  // extended key (ASCII 0)

  // The screen as shown: characters of a row (1-based) as text, one cell.
  std::string row_text(int row) const;
  std::string text_at(int row, int column, int length) const;
  uint16_t cell(int row, int column) const;
  uint8_t attr(int row, int column) const { return static_cast<uint8_t>(cell(row, column) >> 8); }

  void write_file(const std::string& name, const std::string& bytes);
  std::string read_file(const std::string& name) const;

  RecordingDisplay display_;
  CapturedOutput output_;
  CapturedOutput errors_;  // standard error
  RecordingRunner runner_;
  host::HostFiles files_;

 private:
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Station> station_;
  std::filesystem::path dir_;
};

}  // namespace testing_support
