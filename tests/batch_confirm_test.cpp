// The end of a batch run: the radio must have answered, or the run ends
// with status 1, so that a script can trust the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "core/startup.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "sim/civ_sim.h"
#include "state/radio_state.h"
#include "support/run_binary.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;

// A CI-V interface with the radio switched off echoes every byte and says
// nothing else.
class EchoOnly final : public pc::SerialBackend {
 public:
  void transmit(uint8_t byte) override {
    if (receiver() != nullptr) receiver()->receive(byte);
  }
  void set_format(const pc::LineFormat&) override {}
  void set_lines(bool, bool) override {}
};

struct FamilyCase {
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const FamilyCase& c) { return os << c.model; }

class BatchConfirm : public SimRadioTest, public ::testing::WithParamInterface<FamilyCase> {
 protected:
  BatchConfirm() {
    use_radio(GetParam().model, false);  // start-up opens the port
  }
  int run(bool confirm = true) {
    return program_main(station(), {std::string("RADIO=") + GetParam().model, "FREQ=14.250.00", "MODE=USB"},
                        RunOptions{.confirm = confirm});
  }
};

TEST_P(BatchConfirm, RadioThatAnswersEndsWithStatusZero) {
  EXPECT_EQ(run(), 0) << output_.text();
  EXPECT_EQ(output_.text(), "");
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
}

TEST_P(BatchConfirm, SilentRadioEndsWithNoReply) {
  radio().faults.silent = true;
  bool civ = std::string(GetParam().model).rfind("IC-", 0) == 0;
  EXPECT_EQ(run(), 1);
  // CI-V: not even the bus echo came.
  EXPECT_EQ(output_.text(), civ ? "ERROR! - No echo from radio\n" : "ERROR! - No reply from radio\n");
}

TEST_P(BatchConfirm, NoVerifySkipsTheCheck) {
  // Nothing answers (on a CI-V bus only the interface's echo comes back).
  EchoOnly bus;
  radio().faults.silent = true;
  if (std::string(GetParam().model).rfind("IC-", 0) == 0) machine().com(0).set_backend(&bus);
  EXPECT_EQ(run(false), 0);
  EXPECT_EQ(output_.text(), "");
  machine().com(0).set_backend(nullptr);
}

// A line that echoes (a CI-V interface, or the wrong model chosen) reads
// back the request itself: no reply, in the confirming read, in --status
// and in the display's poll alike.
TEST_P(BatchConfirm, LineThatOnlyEchoesIsNoReply) {
  EchoOnly bus;
  machine().com(0).set_backend(&bus);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(output_.text(), "ERROR! - No reply from radio\n");
  output_.clear();
  EXPECT_EQ(program_main(station(), {std::string("RADIO=") + GetParam().model}, RunOptions{.report_status = true}), 1);
  EXPECT_EQ(output_.text(), "ERROR! - No reply from radio\n");
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "         ");
  EXPECT_STREQ(station().radio.mode_text, "    ");
  machine().com(0).set_backend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Families, BatchConfirm,
                         ::testing::Values(FamilyCase{"IC-271"}, FamilyCase{"TS-440"}, FamilyCase{"FT-747"},
                                           FamilyCase{"FT-1000"}, FamilyCase{"Paragon"}),
                         [](const auto& info) {
                           std::string n = info.param.model;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

class CivConfirm : public SimRadioTest {
 protected:
  CivConfirm() { use_radio("IC-271", false); }
  sim::CivSim& civ() { return static_cast<sim::CivSim&>(radio()); }
};

TEST_F(CivConfirm, InterfaceWithoutARadioEndsWithNoReply) {
  EchoOnly bus;
  machine().com(0).set_backend(&bus);
  EXPECT_EQ(program_main(station(), {"FREQ=14.250.00"}), 1);
  EXPECT_EQ(output_.text(), "ERROR! - No reply from radio\n");
  machine().com(0).set_backend(nullptr);
}

TEST_F(CivConfirm, RefusedLastFrameEndsWithRadioRefused) {
  civ().highest_hz = 30000000;  // an HF radio
  EXPECT_EQ(program_main(station(), {"FREQ=144.250.00"}), 1);
  EXPECT_EQ(output_.text(), "ERROR! - Radio refused command\n");
}

TEST_F(CivConfirm, AnswerTakenByAReaderIsMadeUpByAFrequencyRead) {
  // MEMO reads the radio's answer itself: the check asks for the frequency.
  EXPECT_EQ(program_main(station(), {"MEMO=5"}), 0) << output_.text();
  std::vector<uint8_t> heard = take_heard();
  const std::vector<uint8_t> read_frequency = {0xFE, 0xFE, 0x20, 0xE0, 0x03, 0xFD};
  ASSERT_GE(heard.size(), read_frequency.size());
  EXPECT_TRUE(std::equal(read_frequency.begin(), read_frequency.end(), heard.end() - 6));
}

// The built program, as a script runs it, against a Kenwood with nothing on
// the line.
TEST(BatchConfirmBinary, SilentKenwoodAndNoVerify) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tovril-confirm-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto r = testing_support::run_tovril({"RADIO=TS-440", "FREQ=14.250.00"}, dir, {{"TOVRIL_COM1", "none"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "ERROR! - No reply from radio\n");
  r = testing_support::run_tovril({"--no-verify", "RADIO=TS-440", "FREQ=14.250.00"}, dir, {{"TOVRIL_COM1", "none"}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  std::filesystem::remove_all(dir);
}

}  // namespace
