// The built program in batch operation against each family's simulated
// radio, as a script would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "support/run_binary.h"

namespace {

// The parameter is the radio name as given on the command line; it also goes into the directory
// and test names.
class FamilyBinary : public ::testing::TestWithParam<const char*> {};

TEST_P(FamilyBinary, BatchFreqAndModeExitZero) {
  // The process id and radio name keep test processes running at the same time out of each other's
  // files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tovril-families-binary-" + std::to_string(::getpid()) + "-" + GetParam());
  std::filesystem::create_directories(dir);
  testing_support::BinaryResult r = testing_support::run_tovril(
      {std::string("RADIO=") + GetParam(), "FREQ=14.250.00", "MODE=USB"}, dir, {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  // Reached even when a check above fails, because EXPECT does not end the test.
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Models, FamilyBinary, ::testing::Values("TS-440", "FT-747", "FT-1000", "Paragon"),
                         [](const auto& info) {
                           // Test names may not contain hyphens, so TS-440 becomes TS440.
                           std::string n = info.param;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

}  // namespace
