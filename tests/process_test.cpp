/*
 * Checks two sides of the program's use of the host's shell: turning a DOS prompt into a PS1
 * string, and running EXEC commands. The prompt tests call plain functions and compare text. The
 * EXEC tests start real processes that append to files in the test's folder, so the number of
 * lines in a file tells how often a command ran and through which program.
 */
#include <gtest/gtest.h>

#include "host/system/process.h"

namespace {

TEST(ShellPrompt, DosPromptCodesBecomeThePosixShellsOwn) {
  // $P becomes \w when the flag is true and ${PWD} when it is false; $G becomes > either way.
  EXPECT_EQ(host::prompt_to_ps1("[TOVRIL] $P$G ", true), "[TOVRIL] \\w> ");
  EXPECT_EQ(host::prompt_to_ps1("[TOVRIL] $P$G ", false), "[TOVRIL] ${PWD}> ");
  // Codes count in either case: $l gives <, $B gives |, $q gives =, $$ gives one $, and the
  // unknown $x vanishes. A lone $ at the end, as in the next check, stays.
  EXPECT_EQ(host::prompt_to_ps1("$l$B$q$$ $x", false), "<|=$ ");
  EXPECT_EQ(host::prompt_to_ps1("end$", true), "end$");
}

TEST(ShellPrompt, MachineEnvironmentAlwaysHoldsComspec) {
  // at() throws when the key is absent, so a missing COMSPEC fails here as well as an empty one.
  EXPECT_FALSE(host::machine_environment().at("COMSPEC").empty());
}

}  // namespace

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/program_fixture.h"

namespace {

// EXEC through the real shell runner: the command runs once, through the
// shell COMSPEC names; only a COMSPEC that is missing, empty or cannot start
// falls back, and then to the host's /bin/sh, never to a "command.com"
// found on the PATH.
struct ExecCase {
  const char* name;
  // nullopt leaves COMSPEC out of the environment altogether.
  std::optional<std::string> comspec;
  const char* ending;  // how the command ends
};
std::ostream& operator<<(std::ostream& os, const ExecCase& c) { return os << c.name; }

class ExecTest : public testing_support::ProgramTest, public ::testing::WithParamInterface<ExecCase> {
 protected:
  ExecTest() : shell_(station()) { machine().dos().set_runner(&shell_); }
  // Hands the fixture's own runner back, because shell_ is destroyed before the base class and its
  // machine.
  ~ExecTest() override { machine().dos().set_runner(&runner_); }
  int lines_of(const std::filesystem::path& p) {
    std::ifstream in(p);
    int n = 0;
    // A file that was never created counts as 0 lines.
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
  host::ShellRunner shell_;
};

TEST_P(ExecTest, RunsOnceAndNeverThroughACommandComOnThePath) {
  const ExecCase& c = GetParam();
  std::filesystem::path bin = dir() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::path impostor = bin / "command.com";
  std::filesystem::path ran = dir() / "ran";
  std::filesystem::path stolen = dir() / "stolen";
  std::ofstream(impostor) << "#!/bin/sh\necho stolen >> " << stolen.string() << "\n";
  // Without the execute bit a PATH search would pass the impostor over, and the test would prove
  // nothing.
  chmod(impostor.c_str(), 0755);
  std::map<std::string, std::string> env{{"PATH", bin.string() + ":/usr/bin:/bin"}};
  if (c.comspec) env["COMSPEC"] = *c.comspec;
  machine().dos().set_environment(env);
  // The program search follows the host's PATH as well.
  std::string saved_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", env["PATH"].c_str(), 1);
  // The echo comes before the ending, so its line is written even when the shell then kills
  // itself. An exit status of 127, which shells also use for a command not found, must not be
  // taken for a shell that failed to start.
  EXPECT_EQ(command("EXEC=echo once >> " + ran.string() + "; " + c.ending), std::nullopt);
  ::setenv("PATH", saved_path.c_str(), 1);
  // Two lines would mean a fallback ran the command a second time, none that it never ran.
  EXPECT_EQ(lines_of(ran), 1);
  EXPECT_FALSE(std::filesystem::exists(stolen));
}

INSTANTIATE_TEST_SUITE_P(Shells, ExecTest,
                         ::testing::Values(ExecCase{"ExitsWith127", "/bin/sh", "exit 127"},
                                           ExecCase{"DiesOfASignal", "/bin/sh", "kill -9 $$"},
                                           ExecCase{"EmptyComspec", "", "exit 0"},
                                           ExecCase{"NoComspec", std::nullopt, "exit 0"},
                                           ExecCase{"ComspecCannotStart", "/nonexistent/shell", "exit 0"}),
                         [](const ::testing::TestParamInfo<ExecCase>& info) { return std::string(info.param.name); });

}  // namespace
