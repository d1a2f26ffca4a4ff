// The message that ends a macro's run from the main screen (an error that
// stops it, or the operator's ESC) stays on the status row long enough to
// be read, and "Macro stopped" leaves the mode in view.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "state/settings.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using namespace std::chrono_literals;
using testing_support::SimRadioTest;

constexpr uint8_t kText = 0x1F, kHilite = 0x4E;
constexpr uint8_t kScanF6 = 0x40;
constexpr int kRow = 16, kBarColumn = 23, kBarWidth = 36, kModeColumn = 32, kModeWidth = 4;
constexpr uint64_t kLookEveryUs = 10000;

struct EndCase {
  const char* name;
  std::string macro;
  bool esc;             // pressed with the Enter that runs it
  const char* message;  // where it ends
  int column;           // of the message's first character
  bool keeps_mode;      // the mode cells stay as the status row drew them
};
std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

class MacroEnd : public SimRadioTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  MacroEnd() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
  }
  // What row 16 shows every 10 ms of station time from now on.
  struct Look {
    std::string bar, mode;
    bool mode_in_text_colour;
  };
  void look() {
    machine().schedule_in(kLookEveryUs, [this] {
      bool text_colour = true;
      for (int c = kModeColumn; c < kModeColumn + kModeWidth; ++c) text_colour = text_colour && attr(kRow, c) == kText;
      looks.push_back({text_at(kRow, kBarColumn, kBarWidth), text_at(kRow, kModeColumn, kModeWidth), text_colour});
      look();
    });
  }
  bool shows_message(const Look& l) const { return l.bar.find(GetParam().message) != std::string::npos; }
  int column_of_message(const Look& l) const { return kBarColumn + static_cast<int>(l.bar.find(GetParam().message)); }
  std::vector<Look> looks;
};

TEST_P(MacroEnd, StaysThreeSecondsWhereItBelongs) {
  const EndCase& c = GetParam();
  write_file("NET.TVX", c.macro);
  machine().schedule_in(2000000, [this] { press(kScanF6); });
  machine().schedule_in(2500000, [this, &c] { type(c.esc ? "\r\x1B" : "\r"); });
  look();
  ASSERT_EQ(run_loop(9000ms), std::nullopt);

  size_t first = 0;
  while (first < looks.size() && !shows_message(looks[first])) ++first;
  ASSERT_LT(first, looks.size()) << "never shown; the bar last read \"" << looks.back().bar << '"';
  size_t end = first;
  while (end < looks.size() && shows_message(looks[end])) ++end;
  EXPECT_GE((end - first) * kLookEveryUs, 2990000u) << "shown for " << (end - first) * kLookEveryUs / 1000 << " ms";
  EXPECT_EQ(column_of_message(looks[first]), c.column) << looks[first].bar;
  if (!c.keeps_mode) return;
  // As the status row drew the mode before the message, through the
  // message and after it, until the next status update.
  ASSERT_GT(first, 0u);
  ASSERT_LT(end, looks.size());
  std::string beside = std::string(static_cast<size_t>(c.column - 37), ' ') + c.message;
  beside.resize(22, ' ');
  EXPECT_EQ(looks[first].bar.substr(37 - kBarColumn), beside) << "over blanks, clock and zone included";
  const std::string mode = looks[first - 1].mode;
  EXPECT_EQ(mode, "USB ");
  size_t i = first;
  while (i <= end && looks[i].mode == mode && looks[i].mode_in_text_colour) ++i;
  EXPECT_GT(i, end) << (i - first) * kLookEveryUs / 1000 << " ms into the message the mode cells read \""
                    << looks[i].mode << (looks[i].mode_in_text_colour ? "\"" : "\", not in the text colour") << ": "
                    << looks[i].bar;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MacroEnd,
    ::testing::Values(
        EndCase{"UnknownMode", "MODE=LSB\nMODE=XYZ\nMODE=USB\n", false, "Unknown mode", 35, false},
        EndCase{"BadFrequency", "FREQ=14.25\nMODE=USB\n", false, "Incomplete or invalid frequency", 25, false},
        EndCase{"UnknownRadio", "RADIO=NOSUCH\nMODE=USB\n", false, "Unknown radio", 34, false},
        // Beside the mode: centred in columns 37 to 58.
        EndCase{"EscAfterTheFirstCommand", repeated("FREQ=14.250.00\n", 20), true, "Macro stopped", 41, true},
        EndCase{"EscAfterAModeCommand", "MODE=LSB\n" + repeated("FREQ=7.050.00\n", 20), true, "Macro stopped", 41,
                true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
