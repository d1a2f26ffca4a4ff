// --status: a batch run that reads the radio back and prints its status
// row's texts on one line, or fails when the radio does not answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/audience.h"
#include "control/control_port.h"
#include "core/startup.h"
#include "state/radio_state.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;

struct Case {
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.model; }

class StatusReport : public SimRadioTest, public ::testing::WithParamInterface<Case> {
 protected:
  StatusReport() { use_radio(GetParam().model); }
  const RunOptions report{.report_status = true};
};

TEST_P(StatusReport, PrintsWhatTheRadioIsOnAfterTheCommands) {
  std::string select = std::string("RADIO=") + GetParam().model;
  // At a second that is no multiple of 4, when an FT-990 or FT-1000 is not
  // asked: the report waits for one that is.
  while (machine().dos().time_of_day().second % 4 != 1) machine().wait_us(100000);
  EXPECT_EQ(run_program({select, "FREQ=21.305.50", "MODE=CW"}, report), 0) << output_.text();
  const std::string& line = output_.text();
  ASSERT_EQ(line.rfind("21.305.50 CW", 0), 0u) << line;
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  EXPECT_NE(line[line.size() - 2], ' ') << "no trailing blanks";
}

TEST_P(StatusReport, SilentRadioIsAnError) {
  radio().faults.silent = true;
  std::string select = std::string("RADIO=") + GetParam().model;
  EXPECT_EQ(run_program({select}, report), 1);
  EXPECT_EQ(output_.text(), "ERROR! - No reply from radio\n");
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, StatusReport,
                         ::testing::Values(Case{"IC-271"}, Case{"IC-735"}, Case{"TS-440"}, Case{"FT-747"},
                                           Case{"FT-757"}, Case{"FT-1000"}, Case{"Paragon"}),
                         [](const auto& info) {
                           std::string n = info.param.model;
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST_F(SimRadioTest, StatusWithoutARadioCommandIsABatchRunAllTheSame) {
  // Seen where the run would be handed over, as a batch run is.
  static Audience audience = Audience::start_up;
  auto seen = [](Station& station, const std::vector<std::string>&, bool) -> std::optional<int> {
    audience = current_audience(station);
    return std::nullopt;
  };
  RunOptions options;
  options.host.hand_over = seen;
  options.report_status = true;
  EXPECT_EQ(run_program({"CALLSIGN=W1AW"}, options), 0) << output_.text();
  EXPECT_EQ(audience, Audience::batch);
  EXPECT_EQ(output_.text().rfind(std::string(station().radio.freq_text) + " ", 0), 0u) << output_.text();
  EXPECT_EQ(display_.suspends, 0);
}

TEST_F(SimRadioTest, StatusRunPrintsTheErrorsOfEveryCommand) {
  EXPECT_EQ(run_program({"RADIO=XYZ", "FREQ=14.250.00"}, {.report_status = true}), 1);
  EXPECT_EQ(output_.text(), "ERROR! - Unknown radio\n");
}

// A status run for a port that a running Tovril holds is handed to it, as
// the radio commands are, with or without commands of its own.
std::vector<std::string> g_handed;
bool g_confirm = false;

TEST_F(SimRadioTest, StatusRunIsHandedOverWithItsCommands) {
  const std::vector<std::vector<std::string>> runs = {{}, {"FREQ=7.050.00"}, {"CALLSIGN=W1AW", "MODE=CW"}};
  for (const std::vector<std::string>& commands : runs) {
    g_handed.clear();
    RunOptions options{.report_status = true};
    options.host.hand_over = [](Station&, const std::vector<std::string>& handed, bool confirm) -> std::optional<int> {
      g_handed = handed;
      g_confirm = confirm;
      return 1;
    };
    EXPECT_EQ(run_program(commands, options), 1);
    std::vector<std::string> expected{control::kReportStatus};
    expected.insert(expected.end(), commands.begin(), commands.end());
    EXPECT_EQ(g_handed, expected);
    EXPECT_TRUE(g_confirm);
    EXPECT_TRUE(radio().heard().empty()) << "the run did not read the radio itself";
  }
}

}  // namespace
