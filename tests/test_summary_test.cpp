// The summary that scripts/test.sh prints of a ctest run (its full log goes
// to a file): each group's line as soon as the group's last test has its
// result, while ctest goes on; the counts and the failures at the end.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kScript = std::string(TOVRIL_SOURCE_DIR) + "/scripts/test_summary.sh";

// The summariser reading what the test writes, as it would read ctest.
class Summariser {
 public:
  explicit Summariser(const fs::path& listing) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      execlp("bash", "bash", kScript.c_str(), listing.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Summariser() {
    finish();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
  }
  Summariser(const Summariser&) = delete;
  Summariser& operator=(const Summariser&) = delete;

  void write(const std::string& text) {
    if (to_ < 0) return;
    EXPECT_EQ(::write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The end of ctest's output.
  void finish() {
    if (to_ >= 0) close(to_);
    to_ = -1;
  }
  // Everything printed so far once it ends in `ending`, or what came
  // before the deadline, which only a summariser that never prints it
  // reaches: a loaded machine may take seconds to start bash and awk.
  std::string printed_by(const std::string& ending) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ends_with(printed_, ending) && std::chrono::steady_clock::now() < deadline) {
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(from_, buffer, sizeof buffer);
      if (n <= 0) break;
      printed_.append(buffer, static_cast<size_t>(n));
    }
    return printed_;
  }

 private:
  static bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string printed_;
};

// One result of ctest's, and what the summary has printed right after it.
struct Step {
  std::string result;
  std::string printed;
};
struct SummaryCase {
  const char* name;
  std::vector<std::string> tests;  // ctest's list
  std::vector<Step> steps;
  std::string at_end;  // printed once ctest's output ends
};
std::ostream& operator<<(std::ostream& os, const SummaryCase& c) { return os << c.name; }

std::string result(int n, const std::string& test, const std::string& outcome, const char* seconds) {
  return "  " + std::to_string(n) + "/9 Test  #" + std::to_string(n) + ": " + test + " ......" + outcome + "    " +
         seconds + " sec\n";
}
std::string passed(int n, const std::string& test, const char* seconds) {
  return result(n, test, "   Passed", seconds);
}
std::string failed(int n, const std::string& test, const char* seconds) {
  return result(n, test, "***Failed", seconds);
}

class TestSummary : public ::testing::TestWithParam<SummaryCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tovril-summary-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_P(TestSummary, ShowsEachGroupAsItEnds) {
  const SummaryCase& c = GetParam();
  fs::path listing = dir_ / "tests";
  {
    std::ofstream list(listing);
    list << "Test project /somewhere/build\n";
    for (size_t i = 0; i < c.tests.size(); ++i) list << "  Test  #" << i + 1 << ": " << c.tests[i] << "\n";
    list << "\nTotal Tests: " << c.tests.size() << "\n";
  }
  Summariser summary(listing);
  std::string expected;
  for (const Step& step : c.steps) {
    summary.write(step.result);
    expected += step.printed;
    if (!step.printed.empty()) {
      EXPECT_EQ(summary.printed_by(expected), expected) << "after " << step.result;
    }
  }
  summary.finish();
  expected += c.at_end;
  EXPECT_EQ(summary.printed_by(expected), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TestSummary,
    ::testing::Values(
        SummaryCase{"GroupsEndOutOfOrder",
                    {"Alpha.One", "Alpha.Two", "Binary/Beta.Case/0"},
                    {{passed(1, "Alpha.Two", "0.02"), ""},
                     {failed(2, "Binary/Beta.Case/0", "0.50"),
                      "Beta                                  1 test , 1 FAILED    0.50 s\n"},
                     {passed(3, "Alpha.One", "1.00"), "Alpha                                 2 tests    1.02 s\n"}},
                    "3 tests in 2 groups: 2 passed, 0 skipped, 1 failed\nFAILED: Binary/Beta.Case/0\n"},
        SummaryCase{"LoneTestsEndTheirGroups",
                    {"InstallLayout", "PackageLintian"},
                    {{passed(1, "PackageLintian", "3.00"), "PackageLintian                        1 test     3.00 s\n"},
                     {passed(2, "InstallLayout", "0.10"), "InstallLayout                         1 test     0.10 s\n"}},
                    "2 tests in 2 groups: 2 passed, 0 skipped, 0 failed\n"},
        // A run cut short: the groups it began, at the end.
        SummaryCase{"RunCutShort",
                    {"Alpha.One", "Alpha.Two"},
                    {{passed(1, "Alpha.One", "0.25"), ""}},
                    "Alpha                                 1 test     0.25 s\n"
                    "1 tests in 1 groups: 1 passed, 0 skipped, 0 failed\n"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

}  // namespace
