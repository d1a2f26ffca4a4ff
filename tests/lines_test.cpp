// The plain-line front end on the virtual clock, against a simulated IC-271
// behind a device that can be pulled: the exact lines it writes, in order,
// for the operator's lines, the step keys, the radio's own knob, an alarm,
// errors and the port's troubles; nothing while nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "serial/serial.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "timekeeping/schedule.h"
#include "support/morse_listener.h"
#include "support/pluggable_device.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PluggableDevice;
using testing_support::ProgramTest;

class LinesTest : public ProgramTest {
 protected:
  LinesTest() {
    install_program_hooks({}, true);
    device.attach_to(machine().com(0));
    station().radio.port =
        serial_open(station(), station().settings.port_address, station().settings.port_irq, station().settings.baud_divisor, station().settings.serial_options, 2048);
    // Sunday 11:59:00: the identification falls due a minute into the run.
    machine().dos().set_wall_clock(1797768000 - 60);
    set_text(station().settings.callsign, "W1AW");
    station().settings.id_timer = 1;
    station().settings.wwv_report = 0;
  }
  ~LinesTest() override {
    if (station().radio.port != nullptr) serial_close(station(), station().radio.port);
    station().radio.port = nullptr;
    machine().com(0).set_backend(nullptr);
  }
  void at(std::chrono::milliseconds t, std::function<void()> action) {
    machine().schedule_at(static_cast<uint64_t>(t.count()) * 1000, std::move(action));
  }
  void line_at(std::chrono::milliseconds t, const std::string& text) {
    at(t, [this, text] { machine().line_input().push(text); });
  }
  std::vector<std::string> said() const {
    std::vector<std::string> lines;
    std::istringstream in(output_.text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Turns the radio's knob: a new frequency every 300 ms from `t` on.
  void turn_knob(std::chrono::milliseconds t, const std::vector<uint64_t>& hz) {
    for (size_t i = 0; i < hz.size(); ++i) {
      at(t + 300ms * static_cast<int>(i), [this, f = hz[i]] { device.radio().set_frequency_hz(f); });
    }
  }

  PluggableDevice device{machine()};
};

// "status" asked before the first poll has had its answer: the radio is
// read for it, never said to be silent.
class LinesFirstPollTest : public LinesTest, public ::testing::WithParamInterface<int> {};

TEST_P(LinesFirstPollTest, StatusIsTheRadiosStatus) {
  const std::chrono::milliseconds t(GetParam());
  line_at(t, "status");
  run_lines(t + 1s);
  ASSERT_FALSE(said().empty());
  for (const std::string& line : said()) EXPECT_EQ(line.find("No reply"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(AskedAtMs, LinesFirstPollTest, ::testing::Values(0, 50, 150, 290));

TEST_F(LinesTest, SaysEachChangeOnceValueFirstAndNothingWhileNothingChanges) {
  line_at(2s, "FREQ=7.050.00");
  line_at(5s, "mode=xx");
  // Up, Up and PgUp as the terminal sends them, one line: 700 Hz.
  line_at(7s, "\x1b[A\x1bOA\x1b[5~");
  turn_knob(10s, {7060000, 7060500, 7061000, 7061500});
  line_at(15s, "status");
  line_at(16s, "down 2");
  line_at(18s, "time");
  // The identification at 12:00:00 (60 s in); then a quiet minute.
  size_t quiet_from = 0, quiet_to = 0;
  at(70s, [&] { quiet_from = output_.text().size(); });
  at(130s, [&] { quiet_to = output_.text().size(); });
  at(131s, [this] { device.pull(); });
  at(140s, [this] { device.plug(); });
  at(150s, [this] { device.radio().faults.silent = true; });
  at(160s, [this] { device.radio().faults.silent = false; });
  line_at(170s, "quit");
  EXPECT_EQ(run_lines(200s), 1) << "a line failed";
  const std::vector<std::string> expected = {
      "IC-271 on COM1 ttyUSB0",
      "14.250.00 USB",
      "7.050.00",
      "Error: Unknown mode XX: AM FM CW LSB USB",
      "7.050.70",
      "7.061.50 USB",
      "7.061.50 USB",
      "7.061.30",
      "11:59:18 PST",
      "Station ID W1AW",
      "Radio port lost: ttyUSB0",
      "Radio back",
      "7.061.30 USB",
      "No reply from radio",
      "Radio back",
      "7.061.30 USB",
  };
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(output_.text().find('\x1b'), std::string::npos);
  EXPECT_GT(quiet_from, 0u);
  EXPECT_EQ(quiet_to, quiet_from) << "written while nothing changed: " << output_.text().substr(quiet_from);
  EXPECT_EQ(display_.bells, 1) << "the error's bell";
}

// What each verbosity says of the same run: the operator's change, a
// change on the knob, and an alarm.
struct VerbosityCase {
  const char* name;
  LineVerbosity verbosity;
  std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& os, const VerbosityCase& c) { return os << c.name; }

class LinesVerbosityTest : public LinesTest, public ::testing::WithParamInterface<VerbosityCase> {};

TEST_P(LinesVerbosityTest, SaysWhatItsLevelAdds) {
  line_at(2s, "FREQ=7.050.00");
  turn_knob(10s, {7060000, 7060500});
  line_at(65s, "quit");
  EXPECT_EQ(run_lines(70s, GetParam().verbosity), 0);
  std::vector<std::string> lines = said();
  if (GetParam().verbosity == LineVerbosity::all) {
    // The status every 0.6 s for 65 s: count them instead of listing them.
    EXPECT_GE(lines.size(), 100u);
    EXPECT_LE(lines.size(), 112u);
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  }
  EXPECT_EQ(lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LinesVerbosityTest,
    ::testing::Values(
        VerbosityCase{"terse", LineVerbosity::terse, {"IC-271 on COM1 ttyUSB0", "14.250.00 USB", "7.050.00"}},
        VerbosityCase{"normal",
                      LineVerbosity::normal,
                      {"IC-271 on COM1 ttyUSB0", "14.250.00 USB", "7.050.00", "7.060.50 USB", "Station ID W1AW"}},
        VerbosityCase{"all",
                      LineVerbosity::all,
                      {"IC-271 on COM1 ttyUSB0", "14.250.00 USB", "7.050.00", "7.050.00 USB", "7.060.50 USB",
                       "Station ID W1AW", "7.060.50 USB"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A schedule entry due at 12:00:00 (60 s in) with a macro: run, its name in
// the channel column; or cancelled by a line typed while it is announced,
// as a key on the main screen, the line used up unrun.
struct ScheduleCase {
  const char* name;
  const char* typed;  // during the announcement; nullptr: nothing
  std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& os, const ScheduleCase& c) { return os << c.name; }

class LinesScheduleTest : public LinesTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(LinesScheduleTest, ALineTypedDuringTheAnnouncementCancelsTheMacro) {
  station().settings.id_timer = 0;
  write_file("tovril.sch", "0 12:00 NET 1\n");
  write_file("NET.TVX", "FREQ=7.040.00\n");
  load_schedule(station());
  testing_support::MorseListener listener;
  if (GetParam().typed != nullptr) {
    listener.during = [this] { machine().line_input().push(GetParam().typed); };
  }
  line_at(65s, "status");
  line_at(66s, "quit");
  EXPECT_EQ(run_lines(70s), 0);
  EXPECT_EQ(listener.texts(), std::vector<std::string>{"NET"});
  EXPECT_EQ(said(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, LinesScheduleTest,
    ::testing::Values(ScheduleCase{"nothing",
                                   nullptr,
                                   {"IC-271 on COM1 ttyUSB0", "14.250.00 USB", "Schedule with NET", "7.040.00 USB NET",
                                    "7.040.00 USB NET"}},
                      ScheduleCase{"a_command",
                                   "FREQ=7.010.00",
                                   {"IC-271 on COM1 ttyUSB0", "14.250.00 USB", "Schedule with NET", "14.250.00 USB"}},
                      ScheduleCase{"an_empty_line",
                                   "",
                                   {"IC-271 on COM1 ttyUSB0", "14.250.00 USB", "Schedule with NET", "14.250.00 USB"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the operator's line held, the lines hold no control byte: an
// escape sequence that is no step key is written in caret notation.
TEST_F(LinesTest, AnEscapeInALineIsWrittenAsCaretsAndAnErrorEndsNothing) {
  line_at(2s, "\x1b[Cfreq=1");
  line_at(3s, "FREQ=14.2");
  line_at(4s, "run ../x");
  line_at(5s, "up 0");
  line_at(6s, "nosuchword");
  line_at(7s, "quit");
  EXPECT_EQ(run_lines(10s), 1) << "lines failed";
  const std::vector<std::string> expected = {
      "IC-271 on COM1 ttyUSB0",
      "14.250.00 USB",
      "Error: Unknown command ^[[CFREQ=1: see help",
      "Error: Bad frequency 14.2: as 14.250.00",
      "Error: No macro ../x: no macro files",
      "Error: How many steps? 1 to 999",
      "Error: Unknown command NOSUCHWORD: see help",
  };
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(output_.text().find('\x1b'), std::string::npos);
}

// A macro run leaves its name, as the list gives it, in the channel column
// as after F6; one whose last command selected a radio leaves none.
TEST_F(LinesTest, MacrosAreListedAndRunAndTheInputsEndEndsTheProgram) {
  write_file("net.tvx", "FREQ=7.040.00\n");
  write_file("TUNE.TVX", "MODE=CW\n");
  write_file("RIG.TVX", "FREQ=7.030.00\nRADIO=IC-271\n");
  line_at(2s, "macros");
  line_at(3s, "run net");
  line_at(5s, "status");
  line_at(6s, "run Tune");
  line_at(8s, "run nosuch");
  line_at(9s, "run rig");
  at(12s, [this] { machine().line_input().close(); });
  EXPECT_EQ(run_lines(20s), 1) << "a line failed";
  const std::vector<std::string> expected = {"IC-271 on COM1 ttyUSB0", "14.250.00 USB",    "NET RIG TUNE",
                                             "7.040.00 USB NET",       "7.040.00 USB NET", "7.040.00 CW TUNE",
                                             "Error: No macro nosuch: NET RIG TUNE", "7.030.00 CW"};
  EXPECT_EQ(said(), expected);
}

TEST_F(LinesTest, WithMorseFeedbackTheWordsAreAnnouncedAsTheirKeys) {
  station().settings.morse_feedback = 1;
  testing_support::MorseListener listener;
  line_at(2s, "help");
  line_at(20s, "quit");
  EXPECT_EQ(run_lines(40s), 0);
  EXPECT_EQ(listener.texts(), (std::vector<std::string>{"HELP", "*"}));
}

}  // namespace

namespace {

// The channel column follows the frequency as on the main screen: a memory
// channel goes when the knob moves the frequency away from it, a VFO stays
// (VFO B of the simulated radio is on 7.050.00 LSB).
TEST_F(LinesTest, TheChannelFollowsTheFrequencyAsOnTheMainScreen) {
  line_at(2s, "MEMO=12");
  turn_knob(6s, {28401000});
  line_at(10s, "VFO=B");
  turn_knob(14s, {28402000});
  line_at(20s, "quit");
  EXPECT_EQ(run_lines(25s), 0);
  const std::vector<std::string> expected = {"IC-271 on COM1 ttyUSB0", "14.250.00 USB",      "Memo 12 28.400.00",
                                             "28.401.00 USB",          "VFO B 7.050.00 LSB", "28.402.00 LSB VFO-B"};
  EXPECT_EQ(said(), expected);
}

}  // namespace
