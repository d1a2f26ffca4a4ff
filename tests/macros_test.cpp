/*
 * Exercises macro runs at three levels: a macro file handed straight to run_macro_file, the picker
 * that F6 opens, and a macro started by the schedule under each front end. The tests write their
 * files first, queue keystrokes and checks on the simulated machine's clock, and then make the
 * call that waits, so the queued steps run inside that call. Outcomes are read from the recorded
 * shell runs, the bell count, the screen cells, the station's radio state and the simulated radio.
 * Times given to schedule_in are microseconds of machine time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "state/audience.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "sim/sim_radio.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "timekeeping/alarms.h"
#include "timekeeping/macros.h"
#include "ui/macro_picker.h"
#include "ui/main_screen.h"
#include "support/morse_listener.h"
#include "support/program_fixture.h"
#include "core/startup.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace {

using namespace std::chrono_literals;
using testing_support::MorseListener;
using testing_support::ProgramTest;
using testing_support::SimRadioTest;

// Attribute bytes, the high half of a screen cell. They differ from each other so that a test can
// tell plain text, the highlighted entry and the box border apart by attribute alone.
constexpr uint8_t kText = 0x1F, kHilite = 0x4E, kBorder = 0x09;
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50, kScanPgDn = 0x51, kScanHome = 0x47, kScanEnd = 0x4F, kScanF6 = 0x40,
                  kScanF9 = 0x43;

// ---- running a file

struct MacroCase {
  const char* name;
  std::string text;
  std::vector<std::string> runs;  // the EXEC command lines it gives the shell
  int bells;                      // one per failing command
};
std::ostream& operator<<(std::ostream& os, const MacroCase& c) { return os << c.name; }

class MacroFileTest : public ProgramTest, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(MacroFileTest, RunsEachPieceOfALineAsACommand) {
  write_file("CASE.TVX", GetParam().text);
  run_macro_file(station(), "CASE.TVX");
  std::vector<std::string> runs;
  // The command line is the second of the shell's two arguments. A run with some other number of
  // arguments becomes "?", which fails the comparison below instead of reading past the end.
  for (const auto& r : runner_.runs) runs.push_back(r.args.size() == 2 ? r.args[1] : "?");
  EXPECT_EQ(runs, GetParam().runs);
  EXPECT_EQ(display_.bells, GetParam().bells);
}

// "EXEC=" and these 34 letters make 39 characters, the longest piece taken as one command, so one
// more character before the line end already starts a second piece.
const std::string k34(34, 'a');
// Literals with Ctrl-Z are split after \x1A because the E of EXEC is a hex digit and would be
// taken into the escape. Texts with a NUL byte pass their length to std::string, which would
// otherwise stop at the NUL.
const MacroCase kMacroCases[] = {
    {"TwoLines", "EXEC=one\nEXEC=two\n", {"one", "two"}, 0},
    {"LastLineWithoutLineEnd", "EXEC=one\nEXEC=two", {"one", "two"}, 0},
    // 45 characters: the first 39, then the last 6 with the line end.
    {"LongLineIsTwoCommands", "EXEC=" + k34 + "EXEC=b\n", {k34, "b"}, 0},
    {"LineOf39TakesItsLineEndAlone", "EXEC=" + k34 + "\nEXEC=c\n", {k34, "c"}, 0},
    {"OnlyABlankLine", "\n", {}, 0},
    {"EmptyLinesSkipped", "\n\nEXEC=x\n\n", {"x"}, 0},
    {"DosLineEnds", "EXEC=one\r\n\r\nEXEC=two\r\n", {"one", "two"}, 0},
    {"UnknownCommandReportedAndTheRunGoesOn", "BOGUS\nEXEC=next\n", {"next"}, 1},
    // An error stops the run: the lines after it were to follow from it.
    {"RadioCommandsErrorStopsTheRun", "EXEC=one\nMODE=XYZ\nEXEC=next\n", {"one"}, 1},
    {"SettingsCommandsErrorStopsTheRun", "RADIO=NOSUCH\nEXEC=next\n", {}, 1},
    {"EmptyFile", "", {}, 0},
    // DOS text mode: the first Ctrl-Z ends the file, inside a line too.
    {"CtrlZEndsTheFile",
     "EXEC=one\n\x1A"
     "EXEC=two\n",
     {"one"},
     0},
    {"CtrlZInsideALine",
     "EXEC=one\x1A"
     "EXEC=two\nEXEC=three\n",
     {"one"},
     0},
    {"CtrlZFirst",
     "\x1A"
     "EXEC=one\n",
     {},
     0},
    // A piece that begins with a NUL byte holds no text: skipped, no error.
    {"NulLineSkipped", std::string("\0BOGUS\nEXEC=x\n", 13), {"x"}, 0},
    {"NulAfterALongPiece", "EXEC=" + k34 + std::string("\0X\n", 3) + "EXEC=y\n", {k34, "y"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, MacroFileTest, ::testing::ValuesIn(kMacroCases),
                         [](const ::testing::TestParamInfo<MacroCase>& info) { return info.param.name; });

// A missing file is silent here: neither a shell run nor a bell.
TEST_F(ProgramTest, MacroFileMissingRunsNothing) {
  run_macro_file(station(), "NONE.TVX");
  EXPECT_TRUE(runner_.runs.empty());
  EXPECT_EQ(display_.bells, 0);
}

// The name on disk is in small letters and the one asked for in capitals, so on a host that tells
// them apart the lookup itself has to ignore case.
TEST_F(ProgramTest, MacroFileFoundWithoutRegardToCase) {
  write_file("net.tvx", "EXEC=found\n");
  run_macro_file(station(), "NET.TVX");
  ASSERT_EQ(runner_.runs.size(), 1u);
}

// ---- F6, the picker

class MacroPickerTest : public SimRadioTest {
 protected:
  MacroPickerTest() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    station().settings.border_color = kBorder;
  }
  // Several tests call pick_macro or run_macro_file with no main loop around them, so the fixture
  // itself makes the main screen the audience for as long as the test object lives.
  AudienceScope main_screen_{station(), Audience::main_screen};
  // Keys `ms` apart while the picker waits; `check` runs before each.
  void keys(std::vector<std::function<void()>> steps) {
    // The first step comes 1 ms after the call to keys and each later one 1 ms after the step
    // before it. The steps are only queued here, so keys must come before the pick_macro call that
    // waits for them.
    uint64_t t = 1000;
    for (auto& s : steps) {
      machine().schedule_in(t, std::move(s));
      t += 1000;
    }
  }
  // Returns the key press as a step to be queued; nothing is pressed until the clock reaches it.
  std::function<void()> key(uint8_t scan) {
    return [this, scan] { press(scan); };
  }
  // The step keeps the pointer, not a copy of the text, so the argument has to live until the step
  // runs. String literals do.
  std::function<void()> ch(const char* text) {
    return [this, text] { type(text); };
  }
  // Hands the function back unchanged; it only marks, in a list of steps, the ones that look
  // rather than press.
  std::function<void()> check(std::function<void()> f) { return f; }
  // The box spans columns 66 to 77 and rows 3 to 23. Inside its border an entry has eight columns
  // for the name, 68 to 75, with one column of padding on each side.
  std::string entry_row(int row) { return text_at(row, 68, 8); }
  // Looks at the padding columns 67 and 76, so the highlight has to cover the full width between
  // the borders and not just the name.
  bool highlighted(int row) { return attr(row, 67) == kHilite && attr(row, 76) == kHilite; }
  // Every cell the box covered, border included, must again be a blank in the text colour.
  void expect_closed() {
    for (int row = 3; row <= 23; ++row) {
      for (int column = 66; column <= 77; ++column) {
        EXPECT_EQ(cell(row, column), (kText << 8) | ' ') << row << "," << column;
      }
    }
  }
  // The number has two digits with a leading zero, so up to 100 files the sorted order is also the
  // numeric order and entry i reads M followed by i.
  void many_files(int n) {
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "M%02d.TVX", i);
      write_file(name, "MODE=USB\n");
    }
  }

  MorseListener morse_;
};

TEST_F(MacroPickerTest, ListsShortNamesInCapitalsSortedInItsBox) {
  // Written out of order and in mixed case, so the sorting and the capitals seen below can't come
  // from the files themselves.
  write_file("net.tvx", "MODE=USB\n");
  write_file("CQ.TVX", "MODE=CW\n");
  write_file("am.Tvx", "MODE=AM\n");
  write_file("notes.txt", "");
  write_file("toolongname.tvx", "");  // DOS has no such name
  write_file("two.dots.tvx", "");
  keys({check([this] {
          EXPECT_EQ(cell(3, 66), (kBorder << 8) | 0xC9);
          EXPECT_EQ(cell(23, 77), (kBorder << 8) | 0xBC);
          EXPECT_EQ(entry_row(4), "AM      ");
          EXPECT_EQ(entry_row(5), "CQ      ");
          EXPECT_EQ(entry_row(6), "NET     ");
          EXPECT_EQ(entry_row(7), "        ");
          EXPECT_TRUE(highlighted(4));
          EXPECT_FALSE(highlighted(5));
          EXPECT_EQ(attr(4, 66), kBorder);
          EXPECT_EQ(attr(4, 77), kBorder);
        }),
        ch("\x1B")});
  // Returns on the queued ESC, so the checks above have run by the next line. Leaving the list
  // must close the box without a bell or a Morse announcement.
  pick_macro(station());
  expect_closed();
  EXPECT_EQ(display_.bells, 0);
  EXPECT_TRUE(morse_.sent.empty());
}

// Only names DOS can hold are listed (no '+', blank or non-ASCII letter),
// and names that differ only in letter case, one DOS name, once.
TEST_F(MacroPickerTest, ListsEachDosNameOnce) {
  // Three spellings of NET must give one entry. The next four names are left out for a plus sign,
  // a blank, a letter outside ASCII and a tab, while the last two show that digits, an underscore,
  // a dollar sign and braces are accepted.
  const char* const files[] = {"net.tvx",         "NET.TVX",    "Net.tvx",   "a+b.tvx", "my net.tvx",
                               "caf\xC3\xA9.tvx", "tab\tx.tvx", "ok_1$.tvx", "Q{}.TVX"};
  for (const char* name : files) write_file(name, "MODE=USB\n");
  keys({check([this] {
          EXPECT_EQ(entry_row(4), "NET     ");
          EXPECT_EQ(entry_row(5), "OK_1$   ");
          EXPECT_EQ(entry_row(6), "Q{}     ");
          EXPECT_EQ(entry_row(7), "        ");
        }),
        ch("\x1B")});
  pick_macro(station());
}

// ESC pressed while a macro runs stops it after the command under way,
// says so on the message bar and is used up; other keys typed meanwhile
// stay for the screen the run returns to.
TEST_F(MacroPickerTest, EscStopsARunningMacro) {
  struct Case {
    const char* what;
    const char* typed;  // at 1 s, during the first command's 3 s
    const char* left;   // the keys left waiting afterwards
  };
  const Case cases[] = {{"ESC alone", "\x1B", ""}, {"behind another key", "x\x1B", "x"}, {"before one", "\x1By", "y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so runs left by an earlier case would be counted again.
    runner_.runs.clear();
    // The unknown command comes first because its error holds the run for 3 s, which leaves time
    // for the key typed at 1 s. The EXEC lines after it must then not run.
    write_file("LONG.TVX", "BOGUS\nEXEC=one\nNONSENSE\nEXEC=two\n");
    std::string bar;
    machine().schedule_in(1000000, [&] { type(c.typed); });
    // At 4 s the error's 3 s are over and the stop message is up. The 36 columns from 23 are the
    // whole message bar.
    machine().schedule_in(4000000, [&] { bar = text_at(16, 23, 36); });
    run_macro_file(station(), "LONG.TVX");
    EXPECT_TRUE(runner_.runs.empty());
    EXPECT_NE(bar.find("Macro stopped"), std::string::npos) << bar;
    // Draining the keyboard shows which keys survived and also leaves it empty for the next case.
    std::string left;
    while (key_waiting(station())) left += static_cast<char>(read_key(station()));
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(MacroPickerTest, NoMacroFilesOneBellAndNoWindow) {
  write_file("notes.txt", "");
  // This cell is the box's top left corner, so it would change if a window opened.
  uint16_t before = cell(3, 66);
  pick_macro(station());
  EXPECT_EQ(display_.bells, 1);
  EXPECT_EQ(cell(3, 66), before);
}

TEST_F(MacroPickerTest, PagesThirtyFilesAndKeepsTheSelectionBetweenUses) {
  // The box shows 19 entries, on rows 4 to 22. The first PgDn moves the selection to the last
  // visible row without scrolling; the second scrolls as far as the list allows, to a top entry of
  // 30 - 19 = 11.
  many_files(30);
  keys({key(kScanPgDn), check([this] {
          EXPECT_EQ(entry_row(4), "M00     ");
          EXPECT_EQ(entry_row(22), "M18     ");
          EXPECT_TRUE(highlighted(22));
        }),
        key(kScanPgDn), check([this] {
          EXPECT_EQ(entry_row(4), "M11     ");
          EXPECT_EQ(entry_row(22), "M29     ");
          EXPECT_TRUE(highlighted(22));
        }),
        ch("\x1B")});
  pick_macro(station());
  // A second call opens on the same page with the same entry selected, so both outlive the
  // picker's window.
  keys({check([this] {
          EXPECT_EQ(entry_row(4), "M11     ");
          EXPECT_TRUE(highlighted(22));
        }),
        ch("\x1B")});
  pick_macro(station());
  // Ten files gone: the selection is on the last of the shorter list.
  for (int i = 20; i < 30; ++i) std::filesystem::remove(dir() / ("M" + std::to_string(i) + ".TVX"));
  keys({check([this] {
          EXPECT_EQ(entry_row(4), "M11     ");
          EXPECT_EQ(entry_row(12), "M19     ");
          EXPECT_TRUE(highlighted(12));
          EXPECT_EQ(entry_row(13), "        ");
        }),
        ch("\x1B")});
  pick_macro(station());
}

TEST_F(MacroPickerTest, MovingKeysStopAtTheEndsAndOtherKeysBeep) {
  many_files(3);
  // Three files fill rows 4 to 6. Up on the first entry and Down on the last stay where they are
  // without a bell, so the two bells counted at the end belong to F9 and x.
  keys({key(kScanUp), check([this] { EXPECT_TRUE(highlighted(4)); }), key(kScanEnd),
        check([this] { EXPECT_TRUE(highlighted(6)); }), key(kScanDown), check([this] { EXPECT_TRUE(highlighted(6)); }),
        key(kScanHome), check([this] { EXPECT_TRUE(highlighted(4)); }), key(kScanF9), ch("x"), ch("\x1B")});
  pick_macro(station());
  EXPECT_EQ(display_.bells, 2);
}

TEST_F(MacroPickerTest, F6AndEnterRunNetAndTheStatusRowShowsIt) {
  write_file("net.tvx", "FREQ=14.250.00\nMODE=USB\n");
  write_file("AM.TVX", "MODE=AM\n");
  // Frequency and mode start out different from what the macro sets, so the values checked after
  // the run can only have come from it.
  radio().set_frequency_hz(7030000);
  radio().set_mode(sim::Mode::lsb);
  station().settings.morse_feedback = 1;
  machine().schedule_in(1500000, [this] { press(kScanF6); });
  // F6 is announced first ("MACRO", about 3 s): the list opens after it.
  machine().schedule_in(6000000, [this] { press(kScanDown); });
  machine().schedule_in(6100000, [this] { type("\r"); });
  run_loop(10s);
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  // Columns 37 to 44 of the status row hold the channel text, here the macro's name filled with
  // blanks to eight characters.
  EXPECT_EQ(text_at(16, 37, 8), "NET     ");
  ASSERT_EQ(morse_.texts(), std::vector<std::string>{"NET     "});
  EXPECT_EQ(morse_.sent[0].speed, 20);
  EXPECT_EQ(cell(10, 70), (kText << 8) | ' ') << "the picker's box is gone";
}

struct ChannelCase {
  const char* name;
  // Null stands for the case in which the chosen file is deleted while the list is open.
  const char* macro;
  const char* channel_after;
};
std::ostream& operator<<(std::ostream& os, const ChannelCase& c) { return os << c.name; }

class MacroChannelTest : public MacroPickerTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(MacroChannelTest, TheRunLeavesTheChannelTextHeld) {
  // CQTEST sorts before ZZ, so Enter on the first entry runs it when it exists. Without it ZZ is
  // the only entry, and that is the file removed below.
  if (GetParam().macro != nullptr) write_file("CQTEST.TVX", GetParam().macro);
  write_file("ZZ.TVX", "");
  keys({check([this] {
    // Set while the list is open, just before Enter, so that a text still there afterwards was
    // kept by the run itself.
    set_text(station().radio.channel_text, "MEMO 12 ");
    // The file may vanish while the list is shown.
    if (GetParam().macro == nullptr) std::filesystem::remove(dir() / "ZZ.TVX");
    type("\r");
  })});
  pick_macro(station());
  EXPECT_EQ(std::string(station().radio.channel_text), GetParam().channel_after);
  // The hold is on after every kind of run, and the two flags checked next are down again, so
  // nothing carries over into the next run.
  EXPECT_EQ(station().radio.channel_hold, 1);
  EXPECT_EQ(station().radio.radio_changed, 0);
  EXPECT_EQ(station().radio.program_ran, 0);
  expect_closed();
}

// In the first two cases the same commands in reverse order give different texts: the macro's name
// when MODE comes last, blanks when RADIO does. An EXEC earlier in the file keeps the old text
// even though MODE comes last.
INSTANTIATE_TEST_SUITE_P(Runs, MacroChannelTest,
                         ::testing::Values(ChannelCase{"LastLineMode", "RADIO=IC-735\nMODE=USB\n", "CQTEST  "},
                                           ChannelCase{"LastLineRadio", "MODE=USB\nRADIO=IC-735\n", "        "},
                                           ChannelCase{"ExecKeepsTheText", "EXEC=true\nMODE=USB\n", "MEMO 12 "},
                                           ChannelCase{"FileVanished", nullptr, "ZZ      "}),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

TEST_F(MacroPickerTest, ProgramRanFlagAfterAScheduledExecIsClearedByTheNextF6Run) {
  write_file("LOGGER.TVX", "EXEC=logger\n");
  write_file("CQ.TVX", "MODE=CW\n");
  write_file("tovril.sch", "0 12:05 LOGGER 1\n");
  load_schedule(station());
  // The base value is noon on the machine's clock, so five minutes more reaches the time in the
  // schedule line.
  machine().dos().set_wall_clock(1797768000 + 5 * 60);  // 12:05:00
  check_alarms(station());
  EXPECT_EQ(std::string(station().radio.channel_text), "LOGGER");
  EXPECT_EQ(station().radio.program_ran, 1) << "the schedule leaves the flag";

  keys({check([this] {
    set_text(station().radio.channel_text, " VFO-A  ");
    type("\r");  // CQ, the first entry
  })});
  // The flag left by the schedule makes this run keep the old channel text, although CQ has no
  // EXEC. The run also clears the flag.
  pick_macro(station());
  EXPECT_EQ(std::string(station().radio.channel_text), " VFO-A  ");
  EXPECT_EQ(station().radio.program_ran, 0);

  // The same macro again, now with the flag down: this time its name replaces the channel text.
  keys({ch("\r")});
  pick_macro(station());
  EXPECT_EQ(std::string(station().radio.channel_text), "CQ      ");
}

// ---- a scheduled macro with a bad line, in each front end

enum class Shown { status_row, line, standard_error };

struct FrontEnd {
  const char* name;
  // Empty for a front end that does not work in plain lines; it also decides below how the
  // operator ends the program.
  std::optional<LineVerbosity> lines;
  bool headless;  // the service: --listen with no terminal
  Shown shown;
};
std::ostream& operator<<(std::ostream& os, const FrontEnd& f) { return os << f.name; }

class ScheduledErrorTest : public ProgramTest, public ::testing::WithParamInterface<FrontEnd> {
 protected:
  ScheduledErrorTest() : radio_(sim::make_sim_radio(machine(), station().settings.radio_code)) {
    machine().com(0).set_backend(radio_.get());
    // Two seconds before the scheduled noon, so the macro starts shortly after the program does.
    machine().dos().set_wall_clock(1797768000 - 2);  // 11:59:58
  }
  // The port is given a plain pointer to the radio, and radio_ is destroyed before the machine in
  // the base class. Detaching first keeps the port from pointing at a radio that is gone.
  ~ScheduledErrorTest() override { machine().com(0).set_backend(nullptr); }
  std::unique_ptr<sim::SimRadio> radio_;
};

// The error is shown where the front end shows errors, the macro stops at
// it, and the program goes on until the operator ends it.
TEST_P(ScheduledErrorTest, StopsTheMacroAndTheProgramGoesOn) {
  const FrontEnd& f = GetParam();
  write_file("BAD.TVX", "MODE=XYZ\nFREQ=7.050.00\n");
  write_file("tovril.sch", "0 12:00 BAD 1\n");
  const std::string message = "Unknown mode";
  bool on_status_row = false;
  for (uint64_t ms = 1000; ms < 10000; ms += 10) {
    // The message is there for a moment only, so the row is sampled every 10 ms and one match is
    // enough. Centred in the 36 columns from 23, its 12 characters start at 23 + (36 - 12) / 2 =
    // 35.
    machine().schedule_in(ms * 1000, [&] { on_status_row = on_status_row || text_at(16, 35, 12) == message; });
  }
  // Ten seconds is well after the macro's error, so reaching this step shows the program still
  // running. Plain lines end on a typed word, the other two front ends on ESC.
  machine().schedule_in(10000000, [this, &f] {
    if (f.lines) {
      machine().line_input().push("quit");
    } else {
      type("\x1B");
    }
  });
  RunOptions options;
  options.lines = f.lines;
  options.host.headless = f.headless;
  options.host.listening = f.headless;
  // The exit status stays 0 in each front end: a macro's error does not make the program fail.
  EXPECT_EQ(run_program({}, options), 0);
  EXPECT_EQ(radio_->frequency_hz(), 14250000u) << "the line after the error did not run";
  // This and the two checks below compare both ways: the error must appear in the front end's own
  // place and must be absent from the other two.
  EXPECT_EQ(on_status_row, f.shown == Shown::status_row);
  // The plain lines name the modes there are; the macro's error is no
  // failed line of the operator's.
  const std::string line = "\nError: " + message + ": AM FM CW LSB USB\n";
  EXPECT_EQ(output_.text().find(line) != std::string::npos, f.shown == Shown::line) << output_.text();
  EXPECT_EQ(errors_.text(), f.shown == Shown::standard_error ? "tovril: " + message + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    FrontEnds, ScheduledErrorTest,
    ::testing::Values(FrontEnd{"MainScreen", std::nullopt, false, Shown::status_row},
                      FrontEnd{"PlainLines", LineVerbosity::terse, false, Shown::line},
                      FrontEnd{"HeadlessService", std::nullopt, true, Shown::standard_error}),
    [](const ::testing::TestParamInfo<FrontEnd>& info) { return std::string(info.param.name); });

}  // namespace
