// What scripts/deps.sh asks for on a machine that has none of it: the
// program's packages alone for scripts/run.sh, the tests' on top of them
// for scripts/test.sh, and the packaging and fuzzing tools only when asked.
// dpkg-query and id are stand-ins on PATH, so that nothing is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

struct DepsCase {
  const char* name;
  const char* flags;
  std::set<std::string> wanted;    // among the packages it names
  std::set<std::string> unwanted;  // never named
};
std::ostream& operator<<(std::ostream& os, const DepsCase& c) { return os << c.name; }

class DepsScript : public ::testing::TestWithParam<DepsCase> {
 protected:
  void SetUp() override {
    bin_ = fs::temp_directory_path() / ("tovril-deps-" + std::to_string(getpid()));
    fs::create_directories(bin_);
    // Nothing is installed, and the user is no root.
    stand_in("dpkg-query", "exit 1");
    stand_in("id", "echo 1000");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(bin_, ignored);
  }
  void stand_in(const std::string& name, const std::string& body) {
    fs::path p = bin_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  // The packages the script says are missing.
  std::set<std::string> named(const std::string& flags) {
    testing_support::BinaryResult r = testing_support::run_shell(
        "PATH=" + bin_.string() + ":/usr/bin:/bin bash " + TOVRIL_SOURCE_DIR + "/scripts/deps.sh " + flags + " 2>&1");
    EXPECT_EQ(r.status, 1) << r.output;
    std::set<std::string> packages;
    const std::string mark = "Missing packages: ";
    size_t at = r.output.find(mark);
    if (at == std::string::npos) return packages;
    std::istringstream words(r.output.substr(at + mark.size(), r.output.find('\n', at) - at - mark.size()));
    for (std::string w; words >> w;) packages.insert(w);
    return packages;
  }
  fs::path bin_;
};

TEST_P(DepsScript, NamesWhatItsCallerNeeds) {
  const DepsCase& c = GetParam();
  std::set<std::string> packages = named(c.flags);
  for (const std::string& p : c.wanted) EXPECT_TRUE(packages.count(p)) << p;
  for (const std::string& p : c.unwanted) EXPECT_FALSE(packages.count(p)) << p;
}

const std::set<std::string> kProgram{"cmake",          "ninja-build",       "g++",           "libncurses-dev",
                                     "libsdl2-dev",    "libboost-dev",      "libreadline-dev", "libpugixml-dev",
                                     "nlohmann-json3-dev"};
const std::set<std::string> kTests{"libgtest-dev",   "tmux",     "groff-base",      "libhamlib-utils",
                                   "python3-hamlib", "chromium", "chromium-driver", "python3-selenium"};

INSTANTIATE_TEST_SUITE_P(
    Flags, DepsScript,
    ::testing::Values(DepsCase{"Program", "", kProgram, {"libgtest-dev", "tmux", "clang", "lintian", "pkg-config", "chromium"}},
                      DepsCase{"Tests", "--tests", kTests, {"clang", "lintian"}},
                      DepsCase{"Fuzz", "--fuzz", {"clang", "libclang-rt-dev", "cmake"}, {"libgtest-dev"}},
                      DepsCase{"Package", "--package", {"dpkg-dev", "file", "lintian"}, {"libgtest-dev", "clang"}},
                      DepsCase{"TestsAndPackage", "--tests --package", {"libgtest-dev", "lintian"}, {"clang"}}),
    [](const ::testing::TestParamInfo<DepsCase>& info) { return std::string(info.param.name); });

}  // namespace
