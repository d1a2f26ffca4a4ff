#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "state/state_reset.h"
#include "timekeeping/schedule.h"
#include "support/program_fixture.h"

namespace {

using testing_support::ProgramTest;

// The accepted entries as "day hour:minute name run", joined by " | ".
std::string entries(Station& station) {
  std::string out;
  const Schedule& table = schedule(station);
  for (int i = 0; i < table.count; ++i) {
    const ScheduleEntry& e = table.entries[i];
    if (!out.empty()) out += " | ";
    out += std::to_string(e.day) + " " + std::to_string(e.hour) + ":" + std::to_string(e.minute) + " " + e.name + " " +
           std::to_string(e.run);
  }
  return out;
}

struct FileCase {
  const char* name;
  const char* text;
  const char* accepted;
};
std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.name; }

class ScheduleFileTest : public ProgramTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ScheduleFileTest, ReadsTheEntriesAsTheFormatDoes) {
  write_file("tovril.sch", GetParam().text);
  load_schedule(station());
  EXPECT_EQ(entries(station()), GetParam().accepted) << GetParam().text;
}

const FileCase kFileCases[] = {
    {"OneLine", "1 20:00 NET 1\n", "1 20:0 NET 1"},
    {"LastLineWithoutLineEnd", "0 7:30 NEWS 0", "0 7:30 NEWS 0"},
    {"NameCutAtItsPoint", "2 0:00 NET.TVX 1\n", "2 0:0 NET 1"},
    {"BlanksTabsAndEmptyLinesBetween", "\n\n  3\t21:05   CQ \t 0  \n\n4 8:00 B 1\n", "3 21:5 CQ 0 | 4 8:0 B 1"},
    {"LineEndsSkippedBeforeNumbersAndName", "1\n20:\n00\nNET\n1\n", "1 20:0 NET 1"},
    {"BlankAfterTheColon", "1 20: 00 A 1\n", "1 20:0 A 1"},
    {"BlankBeforeTheColonFails", "1 20 :00 A 1\n2 21:00 B 0\n", "2 21:0 B 0"},
    {"MissingColonFails", "1 20.00 A 1\n2 21:00 B 0\n", "2 21:0 B 0"},
    {"WordForANumberFails", "x 20:00 A 1\n2 21:00 B 0\n", "2 21:0 B 0"},
    {"MalformedThirdLineLeavesNoGap", "1 1:00 A 1\n2 2:00 B 1\n3 3-00 C 1\n4 4:00 D 1\n",
     "1 1:0 A 1 | 2 2:0 B 1 | 4 4:0 D 1"},
    // The ninth character of a long word is read as the run flag.
    {"NinthCharacterDigitIsTheRunFlag", "1 20:00 NETWORKS7\n", "1 20:0 NETWORKS 7"},
    {"NinthCharacterLetterFails", "1 20:00 NETWORKSX 1\n2 21:00 B 0\n", "2 21:0 B 0"},
    {"LongNameWithExtensionFails", "1 20:00 NETWORKS.TVX 1\n2 21:00 B 0\n", "2 21:0 B 0"},
    {"MissingRunFlagAtTheEnd", "1 20:00 NET\n", ""},
    // After a whole entry the next one starts where it stopped: the rest of
    // the line is a failed entry, and reading goes on at the next line.
    {"TextAfterTheRunFlagIsSkipped", "1 20:00 A 1 remarks here\n2 21:00 B 0\n", "1 20:0 A 1 | 2 21:0 B 0"},
    {"CarriageReturnsAreBlanks", "1 20:00 A 1\r\n2 21:00 B 0\r\n", "1 20:0 A 1 | 2 21:0 B 0"},
    {"SignsAndNumbersOutOfRangeKeptAsRead", "-1 +25:99 Z -5\n", "-1 25:99 Z -5"},
    {"HugeNumberHeldAtTheLimit", "1 99999999999:00 A 1\n", "1 32767:0 A 1"},
    {"LoneSignFails", "- 20:00 A 1\n2 21:00 B 0\n", "2 21:0 B 0"},
    {"EmptyFile", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, ScheduleFileTest, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

class ScheduleLoadTest : public ProgramTest {};

TEST_F(ScheduleLoadTest, NoFileNoEntries) {
  load_schedule(station());
  EXPECT_EQ(schedule(station()).count, 0);
}

// The schedule is read when the display opens; a batch run, which has no use
// for it, never reads the file (a huge one would slow every run).
TEST_F(ScheduleLoadTest, ReadWhenTheDisplayOpensOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool report_status;
    const char* accepted;
  };
  const Case cases[] = {
      {"batch run", {"MODE=USB"}, false, ""},
      {"batch run with settings", {"CALLSIGN=W1AW", "FREQ=14.250.00"}, false, ""},
      {"status run", {}, true, ""},
      {"display", {"CALLSIGN=W1AW"}, false, "1 20:0 NET 1"},
  };
  write_file("tovril.sch", "1 20:00 NET 1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart_program();
    type("\x1b");  // leaves the display
    RunOptions options;
    options.report_status = c.report_status;
    run_program(c.args, options);
    EXPECT_EQ(entries(station()), c.accepted);
    while (key_waiting(station())) read_key(station());
  }
}

TEST_F(ScheduleLoadTest, FoundWithoutRegardToCase) {
  write_file("TOVRIL.SCH", "0 7:30 NEWS 0\n");
  load_schedule(station());
  EXPECT_EQ(entries(station()), "0 7:30 NEWS 0");
}

TEST_F(ScheduleLoadTest, AtMost256EntriesTheRestIgnored) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "0 1:" + std::to_string(i % 60) + " E" + std::to_string(i) + " 0\n";
  write_file("tovril.sch", text);
  load_schedule(station());
  ASSERT_EQ(schedule(station()).count, 256);
  EXPECT_STREQ(schedule(station()).entries[255].name, "E255");
}

TEST_F(ScheduleLoadTest, LineOfGarbageWithoutLineEndsEndsTheFile) {
  write_file("tovril.sch", "1 2:03 A 1\n" + std::string(100000, 'x'));
  load_schedule(station());
  EXPECT_EQ(entries(station()), "1 2:3 A 1");
}

// Only the first 64 KiB are read: entries behind a large junk file (or in
// a file that never ends) are not taken, and reading stops there.
TEST_F(ScheduleLoadTest, ReadsTheFirst64KiBOnly) {
  struct Case {
    const char* what;
    std::string text;
    const char* accepted;
  };
  const std::string junk_lines = [] {
    std::string lines;
    while (lines.size() < 70000) lines += "junk junk junk\n";
    return lines;
  }();
  const Case cases[] = {
      {"entry behind junk lines", junk_lines + "2 3:04 B 0\n", ""},
      {"entry behind blanks", std::string(65536, ' ') + "2 3:04 B 0\n", ""},
      {"entry before junk lines", "2 3:04 B 0\n" + junk_lines, "2 3:4 B 0"},
      {"entry within the limit", std::string(60000, '\n') + "2 3:04 B 0\n", "2 3:4 B 0"},
  };
  for (const Case& c : cases) {
    write_file("tovril.sch", c.text);
    load_schedule(station());
    EXPECT_EQ(entries(station()), c.accepted) << c.what;
  }
}

}  // namespace
