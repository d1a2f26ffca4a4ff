// What the status row tells beside the radio's texts: a radio that has
// stopped answering, the clients of the network port, and the lines that
// go to standard output while the display holds the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/audience.h"
#include "command/interpreter.h"
#include "control/control_port.h"
#include "core/startup.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "state/radio_state.h"
#include "serial/serial.h"
#include "state/settings.h"
#include "support/sim_fixture.h"
#include "timekeeping/macros.h"
#include "ui/main_screen.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;
using testing_support::SimRadioTest;

struct SilentCase {
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const SilentCase& c) { return os << c.model; }

class SilentRadioTest : public SimRadioTest, public ::testing::WithParamInterface<SilentCase> {
 protected:
  SilentRadioTest() { use_radio(GetParam().model); }
  // One idle pass of the main screen: the poll, then the status update.
  void pass() {
    poll_radio_status(station());
    update_status(station());
  }
  std::string notice() const { return text_at(16, 23, 24); }
};

// Every family: two silent polls blank the texts as before; the third puts
// the words on the status row, and the first reply takes them away.
TEST_P(SilentRadioTest, ThirdPollWithoutAReplySaysSoUntilTheRadioAnswers) {
  pass();
  ASSERT_EQ(notice().find("No reply"), std::string::npos) << notice();
  ASSERT_NE(std::string(station().radio.freq_text).find_first_not_of(' '), std::string::npos) << "the radio answered";

  radio().faults.silent = true;
  pass();
  pass();
  EXPECT_STREQ(station().radio.freq_text, "         ");
  EXPECT_EQ(notice().find("No reply"), std::string::npos) << "two lost replies are no silent radio: " << notice();
  pass();
  EXPECT_EQ(notice(), "No reply from radio     ");
  pass();
  EXPECT_EQ(notice(), "No reply from radio     ") << "it stays while the radio is silent";

  radio().faults.silent = false;
  pass();
  EXPECT_EQ(notice().substr(0, std::string(GetParam().model).size()), GetParam().model) << notice();
  EXPECT_EQ(notice().find("No reply"), std::string::npos) << notice();
  for (int column : {31, 36, 45, 46}) EXPECT_EQ(text_at(16, column, 1), " ") << "column " << column;
}

INSTANTIATE_TEST_SUITE_P(Families, SilentRadioTest,
                         ::testing::Values(SilentCase{"IC-271"}, SilentCase{"TS-440"}, SilentCase{"FT-757"},
                                           SilentCase{"Paragon"}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) {
                           std::string name = info.param.model;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

struct ClientsCase {
  int clients;
  const char* shown;
};
std::ostream& operator<<(std::ostream& os, const ClientsCase& c) { return os << c.clients; }

class NetworkClientsTest : public ProgramTest, public ::testing::WithParamInterface<ClientsCase> {
 protected:
  // The clients of the network port, and a batch run handed over, which is
  // no client of it.
  void connect() {
    for (int i = 0; i < GetParam().clients; ++i) ASSERT_GE(control::open_session(station(), control::Protocol::rig), 0);
    control::open_session(station(), control::Protocol::batch);
  }
};

// While the port listens, the cell before the clock's gap shows its
// clients in the highlight colour, however many there are, beside any
// notice; the cell next to the clock stays blank.
TEST_P(NetworkClientsTest, ShownBeforeTheClockWhileThePortListens) {
  station().settings.hilite_color = 0x4F;
  install_program_hooks({.listening = true});
  connect();
  update_status(station());
  EXPECT_EQ(text_at(16, 45, 2), GetParam().shown);
  EXPECT_EQ(attr(16, 45), 0x4F);
  EXPECT_EQ(attr(16, 46), station().settings.text_color) << "the gap before the clock";
  EXPECT_EQ(text_at(16, 37, 8), "        ") << "the channel column keeps its place";
  EXPECT_EQ(text_at(16, 47, 2).find(' '), std::string::npos) << "the clock keeps its place";
}

// The count stays while TX shows; TX stands on the status box's line
// above it, and the line comes back when the transmitter goes off.
TEST_P(NetworkClientsTest, CountStaysWhileTransmitting) {
  serial_ptt_line(station()) = serial_option::kRts;
  station().radio.port = serial_open(station(), station().settings.port_address, station().settings.port_irq,
                                     station().settings.baud_divisor, station().settings.serial_options, 2048);
  ASSERT_NE(station().radio.port, nullptr);
  install_program_hooks({.listening = true});
  draw_main_screen(station());
  connect();
  update_status(station());
  const std::string line = text_at(15, 45, 2);
  set_transmit(station(), true, 0);
  update_status(station());
  EXPECT_EQ(text_at(16, 45, 2), GetParam().shown);
  EXPECT_EQ(text_at(15, 45, 2), "TX");
  set_transmit(station(), false, 0);
  update_status(station());
  EXPECT_EQ(text_at(15, 45, 2), line);
  EXPECT_EQ(attr(15, 45), station().settings.border_color);
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
}

TEST_P(NetworkClientsTest, NothingWhileThePortDoesNotListen) {
  connect();
  update_status(station());
  EXPECT_EQ(text_at(16, 45, 2), "  ");
  EXPECT_NE(attr(16, 45), station().settings.hilite_color);
}

INSTANTIATE_TEST_SUITE_P(Counts, NetworkClientsTest,
                         ::testing::Values(ClientsCase{0, "0 "}, ClientsCase{1, "1 "}, ClientsCase{3, "3 "},
                                           ClientsCase{9, "9 "}, ClientsCase{10, "+ "}, ClientsCase{11, "+ "},
                                           ClientsCase{99, "+ "}, ClientsCase{control::kMaxSessions - 1, "+ "}),
                         [](const ::testing::TestParamInfo<ClientsCase>& info) {
                           return std::to_string(info.param.clients);
                         });

// ---- a misspelt command in a macro run from the main screen

struct OutputCase {
  const char* name;
  std::string macro;  // run from the main screen
  const char* line;   // its report
};
std::ostream& operator<<(std::ostream& os, const OutputCase& c) { return os << c.name; }

class OutputLineTest : public SimRadioTest, public ::testing::WithParamInterface<OutputCase> {
 protected:
  AudienceScope main_screen_{station(), Audience::main_screen};
  // Looks at `row` every 10 ms of station time from now on.
  void watch(int row) {
    machine().schedule_in(10000, [this, row] {
      std::string text = row_text(row);
      if (text.find_first_not_of(' ') != std::string::npos) seen.push_back(text);
      if (seen.size() < 400) watch(row);
    });
  }
  std::vector<std::string> seen;
};

// After the macro's radio command as before it, the operator reads it: on
// row 20, centred, for 3 s; standard output, which the terminal shows only
// when the display ends, gets nothing.
TEST_P(OutputLineTest, ShowsOnRowTwentyAndNotOnStandardOutput) {
  write_file("CASE.TVX", GetParam().macro);
  watch(20);
  run_macro_file(station(), "CASE.TVX");
  EXPECT_EQ(output_.text(), "");
  std::string line = GetParam().line;
  std::string centred = std::string((80 - line.size()) / 2 - 1, ' ') + line;
  centred.resize(80, ' ');
  EXPECT_NE(std::find(seen.begin(), seen.end(), centred), seen.end()) << (seen.empty() ? "nothing" : seen.front());
  EXPECT_EQ(row_text(20), std::string(80, ' ')) << "the row is blanked afterwards";
}

TEST_P(OutputLineTest, NotShownForABatchRunHandedOver) {
  write_file("CASE.TVX", GetParam().macro);
  AudienceScope handed_over(station(), Audience::handed_over);
  watch(16);
  run_macro_file(station(), "CASE.TVX");
  EXPECT_EQ(output_.text(), std::string(GetParam().line) + "\n");
  for (const std::string& row : seen) EXPECT_EQ(row.find("ERROR"), std::string::npos) << row;
}

INSTANTIATE_TEST_SUITE_P(Macros, OutputLineTest,
                         ::testing::Values(OutputCase{"AfterAFrequency", "FREQ=14.250.00\nHELLO\n",
                                                      "ERROR! Unknown command: HELLO"},
                                           OutputCase{"AfterAVfo", "VFO=A\nxyzzy=1\n", "ERROR! Unknown command: XYZZY=1"},
                                           OutputCase{"LongerThanTheBar", "MODE=USB\nNOSUCHCOMMANDATALLHERE\n",
                                                      "ERROR! Unknown command: NOSUCHCOMMANDATALLHERE"}),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
