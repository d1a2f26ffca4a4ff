// doc/tovril.service, the systemd unit the package installs: systemd's own
// check accepts it, run against the built program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_binary.h"

namespace {

const std::string kUnit = std::string(TOVRIL_SOURCE_DIR) + "/doc/tovril.service";

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ServiceUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::run_shell("command -v systemd-analyze").status != 0) {
      GTEST_SKIP() << "systemd-analyze is not installed";
    }
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // systemd-analyze verify on the unit as `text`, with the installed
  // program's path replaced by the built one (verify checks that the
  // program is there): its status and what it said.
  testing_support::BinaryResult verify(std::string text) {
    for (std::string::size_type at; (at = text.find("/usr/bin/tovril")) != std::string::npos;) {
      text.replace(at, 15, TOVRIL_BINARY);
    }
    std::filesystem::path unit = dir_ / "tovril.service";
    std::ofstream(unit) << text;
    // The manual page is the package's, not this machine's.
    return testing_support::run_shell("systemd-analyze verify --man=no '" + unit.string() + "' 2>&1");
  }
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("tovril-service-" + std::to_string(::getpid()));
};

TEST_F(ServiceUnit, SystemdAcceptsItWithoutAWord) {
  testing_support::BinaryResult r = verify(read(kUnit));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

TEST_F(ServiceUnit, TheCheckCatchesAMistake) {
  std::string text = read(kUnit);
  std::string::size_type at = text.find("Restart=on-failure");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 18, "Restart=on-falure");
  testing_support::BinaryResult r = verify(text);
  EXPECT_NE(r.output, "");
}

}  // namespace
