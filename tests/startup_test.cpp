#include <gtest/gtest.h>

#include <cstring>

#include "state/radio_state.h"
#include "state/settings.h"
#include "core/startup.h"
#include "pc/uart.h"
#include "sim/civ_sim.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

// A radio on COM1 echoes the CI-V frames, so a batch FREQ reaches it.
class StartupTest : public ProgramTest {
 protected:
  StartupTest() { machine().com(0).set_backend(&radio_); }
  ~StartupTest() override { machine().com(0).set_backend(nullptr); }
  sim::CivSim radio_{machine(), 0x20, false};
};

TEST_F(StartupTest, BatchRunEndsWithStatusZeroAndRestoresTheMachine) {
  machine().keyboard().set_status(0x20 | 0x40);  // Num Lock and Caps Lock on
  pc::Isr bios_break = machine().get_vector(0x1B);
  pc::Isr dos_break = machine().get_vector(0x23);
  uint8_t mask = machine().pic().mask();

  EXPECT_EQ(run_program({"TEXT_COLOR=YELLOW,BLUE", "FREQ=14.250.00"}), 0);

  EXPECT_EQ(station().settings.text_color, 0x1E);
  EXPECT_EQ(machine().keyboard().status(), 0x60);
  EXPECT_EQ(machine().get_vector(0x1B), bios_break);
  EXPECT_EQ(machine().get_vector(0x23), dos_break);
  EXPECT_EQ(machine().pic().mask(), mask);
  EXPECT_EQ(station().radio.port, nullptr);
}

TEST_F(StartupTest, BreakVectorsIgnoreCtrlBreakWhileRunning) {
  start_up(station());
  EXPECT_EQ(machine().get_vector(0x1B), pc::Isr{&ignore_break});
  EXPECT_EQ(machine().get_vector(0x23), pc::Isr{&ignore_break});
  EXPECT_EQ(machine().keyboard().status() & 0x20, 0);  // Num Lock off while running
  shut_down(station());
}

TEST_F(StartupTest, RadioCommandErrorEndsWithStatusOne) {
  EXPECT_EQ(run_program({"MODE=XYZ", "FREQ=14.250.00"}), 1);
  EXPECT_NE(output_.text().find("ERROR! - Unknown mode\n"), std::string::npos);
}

// A command line with a radio command is a batch run from its first
// command: what goes wrong before the radio command is printed, never shown
// on the screen, and an error ends the run with status 1. An unknown
// command is skipped, the run goes on, and its status is 1 all the same.
struct EarlyCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* output;
  bool radio_set;
};
std::ostream& operator<<(std::ostream& os, const EarlyCase& c) { return os << c.name; }

class EarlyErrorTest : public StartupTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyErrorTest, IsPrintedAndEndsTheRunAsAfterARadioCommand) {
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(run_program(GetParam().args), GetParam().status);
  EXPECT_EQ(output_.text(), GetParam().output);
  EXPECT_FALSE(machine().video().used()) << "the screen was taken";
  EXPECT_LT(machine().now_us() - t0, 2000000u) << "an on-screen wait";
  EXPECT_EQ(!radio_.heard().empty(), GetParam().radio_set);
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheRadioCommand, EarlyErrorTest,
    ::testing::Values(
        EarlyCase{"UnknownRadio", {"RADIO=NOPE", "FREQ=14.250.00"}, 1, "ERROR! - Unknown radio\n", false},
        EarlyCase{"BadPort", {"PORT=COM5", "FREQ=14.250.00"}, 1, "ERROR! - Invalid port address\n", false},
        EarlyCase{"UnknownCommand", {"HELLO", "FREQ=14.250.00"}, 1, "ERROR! Unknown command: HELLO\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, BatchRunWithoutAPortEndsWithStatusOne) {
  SettingsRecord s = builtin_settings();
  s.port_irq = 9;  // outside the master controller's lines: no port opens
  SettingsImage image = settings_to_image(s);
  write_file("tovril.cfg", std::string(image.begin(), image.end()));
  EXPECT_EQ(run_program({"FREQ=7.050.00", "MODE=LSB"}), 1);
  EXPECT_EQ(output_.text(), "ERROR! - Can't open com_port\n");
  EXPECT_TRUE(radio_.heard().empty());
}

TEST_F(StartupTest, StoredModelIsLookedUpButItsCodeStands) {
  SettingsRecord s = builtin_settings();
  std::strcpy(s.radio_name, "delta ii");
  s.radio_code = 0x0077;
  SettingsImage image = settings_to_image(s);
  write_file("tovril.cfg", std::string(image.begin(), image.end()));
  // No radio answers at bus address 77: the run does not ask.
  EXPECT_EQ(program_main(station(), {"FREQ=14.250.00"}, RunOptions{.confirm = false}), 0);
  EXPECT_STREQ(station().settings.radio_name, "Delta II");
  EXPECT_EQ(station().settings.radio_code, 0x0077);
  EXPECT_EQ(station().radio.four_byte_freq, 1);
}

TEST_F(StartupTest, UnknownStoredModelKeepsCodeAndClearsFlags) {
  SettingsRecord s = builtin_settings();
  std::strcpy(s.radio_name, "XY-999");
  s.radio_code = 0x0100;
  SettingsImage image = settings_to_image(s);
  write_file("tovril.cfg", std::string(image.begin(), image.end()));
  // The CI-V radio on the line only echoes the Kenwood status request: the
  // run does not ask.
  EXPECT_EQ(run_program({"VFO=A"}, RunOptions{.confirm = false}), 0);
  EXPECT_STREQ(station().settings.radio_name, "XY-999");
  EXPECT_EQ(station().settings.radio_code, 0x0100);
  EXPECT_EQ(station().radio.four_byte_freq, 0);
  EXPECT_EQ(station().radio.single_vfo_receiver, 0);
}

}  // namespace
