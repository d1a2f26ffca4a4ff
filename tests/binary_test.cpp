// The built program as scripts use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_binary.h"

namespace {

using testing_support::run_tovril;

// Each test runs the built program in a scratch directory of its own and judges it only by exit
// status and captured output. The directory exists before the test body starts and is removed
// after it, so files left by one test cannot reach the next.
class BinaryTest : public ::testing::Test {
 protected:
  BinaryTest() {
    // The process id and the test name together keep test processes running side by side out of
    // each other's directory.
    dir = std::filesystem::temp_directory_path() / ("tovril-bin-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~BinaryTest() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  const std::map<std::string, std::string> no_radio{{"TOVRIL_COM1", "none"}};
};

TEST_F(BinaryTest, ErrorsOfABatchRunArePrintedAndEndWithStatusOne) {
  auto r = run_tovril({"FREQ=14.25"}, dir, no_radio);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "ERROR! - Incomplete or invalid frequency\n");
  // Well formed but zero, so the message differs from that for 14.25, which lacks its third group.
  r = run_tovril({"FREQ=0.000.00"}, dir, no_radio);
  EXPECT_EQ(r.output, "ERROR! - What frequency?\n");
  r = run_tovril({"MODE=XYZ"}, dir, no_radio);
  EXPECT_EQ(r.output, "ERROR! - Unknown mode\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(BinaryTest, UnknownCommandAfterARadioCommandIsPrintedAndSkippedAndTheRunFails) {
  auto r = run_tovril({"VFO=A", "hello"}, dir, {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.status, 1);
  // The message gives the command in upper case, though it was typed as hello.
  EXPECT_EQ(r.output, "ERROR! Unknown command: HELLO\n");
}

TEST_F(BinaryTest, NoBellInCapturedOutput) {
  // With no controlling terminal the bell rings nowhere; standard output
  // holds the message lines only.
  auto r = run_tovril({"RADIO=FT-747", "SCAN=ON"}, dir, {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.output, "ERROR! - This radio has no scan\n");
  EXPECT_EQ(r.status, 1);
  r = run_tovril({"VFO=A", "HELLO", "FREQ=14.2x0.00"}, dir, {{"TOVRIL_COM1", "sim"}});
  // Both messages in order show that the unknown command did not stop the run before FREQ was
  // parsed.
  EXPECT_EQ(r.output, "ERROR! Unknown command: HELLO\nERROR! - Incomplete or invalid frequency\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(BinaryTest, DisplayWithNoTerminalToShowItOnEndsWithStatusOne) {
  // No radio command: the run is the operating display, and with no
  // controlling terminal nobody would ever see it.
  auto r = run_tovril({"CALLSIGN=W1AW"}, dir, {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");  // the reason goes to standard error
}

TEST_F(BinaryTest, HelpVersionAndUnknownOptions) {
  auto r = run_tovril({"--help"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("FREQ=MHz.kHz.Hz"), std::string::npos);
  EXPECT_NE(r.output.find("TOVRIL_COM1"), std::string::npos);
  r = run_tovril({"--version"}, dir);
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 matches only at the start, so the version number itself is left open.
  EXPECT_EQ(r.output.rfind("tovril ", 0), 0u);
  r = run_tovril({"--frobnicate"}, dir);
  EXPECT_EQ(r.status, 2);
  // The three runs share dir, so this one check covers them all.
  EXPECT_FALSE(std::filesystem::exists(dir / "tovril.cfg"));
}

}  // namespace
