#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "state/audience.h"
#include "control/control_port.h"
#include "core/main_loop.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "screen/editor.h"
#include "screen/screen.h"
#include "sim/sim_radio.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "timekeeping/alarms.h"
#include "ui/dialogs.h"
#include "ui/macro_picker.h"
#include "ui/main_screen.h"
#include "support/morse_listener.h"
#include "support/sim_fixture.h"
#include "support/speaker_log.h"
#include "state/station.h"

namespace {

using namespace std::chrono_literals;
using testing_support::MorseListener;
using testing_support::SentMorse;
using testing_support::SimRadioTest;

constexpr uint8_t kText = 0x1F, kHilite = 0x4E;
constexpr const char* kIdentification = "       Station Identification       ";
constexpr const char* kWwv = "       WWV Propagation Report       ";

// Sunday 2026-12-20 12:00:00 on the PC's clock.
constexpr std::time_t kSundayNoon = 1797768000;
constexpr int kMonday = 1, kTuesday = 2;

std::time_t pc_time(int day, int hour, int minute, int second) {
  return kSundayNoon + day * 86400 + (hour - 12) * 3600 + minute * 60 + second;
}

// The main screen against a simulated IC-271, the alarms' Morse recorded.
class AlarmsTest : public SimRadioTest {
 protected:
  AlarmsTest() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    set_text(station().settings.callsign, "W1AW");
  }

  void start_at(std::time_t t) {
    machine().dos().set_wall_clock(t);
    start_wall_ = t;
    start_us_ = machine().now_us();
  }
  // The PC's time of day at a moment of the run, "HH:MM:SS".
  std::string when(uint64_t at_us) const {
    std::time_t t = start_wall_ + static_cast<std::time_t>((at_us - start_us_) / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
  }
  std::vector<std::string> times() const {
    std::vector<std::string> out;
    for (const SentMorse& s : morse_.sent) out.push_back(when(s.at_us));
    return out;
  }
  void at_pc_time(std::time_t t, std::function<void()> action) {
    machine().schedule_at(start_us_ + static_cast<uint64_t>(t - start_wall_) * 1000000, std::move(action));
  }

  MorseListener morse_;
  std::time_t start_wall_ = kSundayNoon;
  uint64_t start_us_ = 0;
};

TEST_F(AlarmsTest, IdentificationEveryTenMinutesOnTheSecond) {
  station().settings.id_timer = 1;
  start_at(pc_time(0, 12, 9, 58));
  run_loop(11min);  // to 12:20:58, past 12:15:00
  EXPECT_EQ(morse_.texts(), (std::vector<std::string>{"W1AW", "W1AW"}));
  EXPECT_EQ(times(), (std::vector<std::string>{"12:10:00", "12:20:00"}));
  for (const SentMorse& s : morse_.sent) {
    EXPECT_EQ(s.speed, 20);
    EXPECT_EQ(s.bar, kIdentification);
    EXPECT_TRUE(s.bar_highlighted);
  }
  // The banner is gone: column 31 is never written by the status update.
  EXPECT_EQ(cell(16, 31), (kText << 8) | ' ');
  EXPECT_EQ(text_at(16, 23, 6), "IC-271");
}

TEST_F(AlarmsTest, WwvAtFifteenSixteenAndSeventeenPastNotEighteen) {
  station().settings.wwv_report = 1;
  start_at(pc_time(0, 12, 14, 58));
  run_loop(4min);  // to 12:18:58
  EXPECT_EQ(morse_.texts(), (std::vector<std::string>{"WWV", "WWV", "WWV"}));
  EXPECT_EQ(times(), (std::vector<std::string>{"12:15:00", "12:16:00", "12:17:00"}));
  for (const SentMorse& s : morse_.sent) {
    EXPECT_EQ(s.bar, kWwv);
    EXPECT_TRUE(s.bar_highlighted);
  }
}

TEST_F(AlarmsTest, BothFlagsAtHalfPastGiveTheIdentificationOnly) {
  station().settings.id_timer = 1;
  station().settings.wwv_report = 1;
  start_at(pc_time(0, 12, 29, 58));
  run_loop(1min);
  EXPECT_EQ(morse_.texts(), std::vector<std::string>{"W1AW"});
}

TEST_F(AlarmsTest, FlagsOffNothingFires) {
  start_at(pc_time(0, 12, 9, 58));
  run_loop(9min);  // 12:10, 12:15, 12:16, 12:17
  EXPECT_TRUE(morse_.sent.empty());
}

TEST_F(AlarmsTest, AnAnnouncementOfNoTimeFiresOnceInItsMinute) {
  station().settings.id_timer = 1;
  station().settings.callsign[0] = '\0';
  write_file("tovril.sch", "0 12:10 E 0\n");
  load_schedule(station());
  start_at(pc_time(0, 12, 9, 59));
  run_loop(3s);
  EXPECT_EQ(morse_.texts(), (std::vector<std::string>{"", "E"}));
}

TEST_F(AlarmsTest, OnePassFiresIdentificationThenEveryEntryOfTheMinuteInFileOrder) {
  station().settings.id_timer = 1;
  write_file("tovril.sch", "0 12:10 LAST 0\n0 12:11 OTHER 0\n0 12:10 FIRST 0\n");
  load_schedule(station());
  // Each announcement takes 1.5 s: the later ones still belong to 12:10:00.
  morse_.during = [this] { delay_ms(machine(), 1500); };
  start_at(pc_time(0, 12, 10, 0));
  check_alarms(station());
  EXPECT_EQ(morse_.texts(), (std::vector<std::string>{"W1AW", "LAST", "FIRST"}));
  EXPECT_EQ(times(), (std::vector<std::string>{"12:10:00", "12:10:01", "12:10:03"}));
  EXPECT_EQ(morse_.sent[1].bar, "       Schedule with LAST           ");
  EXPECT_EQ(cell(16, 23), (kText << 8) | ' ');  // blanked after the last
  EXPECT_EQ(cell(16, 58), (kText << 8) | ' ');
}

TEST_F(AlarmsTest, EveryDayEntryWithRunFlagZeroAnnouncesOnly) {
  write_file("tovril.sch", "0 7:30 NEWS 0\n");
  write_file("NEWS.TVX", "FREQ=7.050.00\n");
  load_schedule(station());
  for (int day = 0; day < 3; ++day) {
    start_at(pc_time(day, 7, 29, 59));
    run_loop(3s);
  }
  EXPECT_EQ(morse_.texts(), (std::vector<std::string>{"NEWS", "NEWS", "NEWS"}));
  EXPECT_EQ(morse_.sent[0].bar, "       Schedule with NEWS           ");
  EXPECT_TRUE(morse_.sent[0].bar_highlighted);
  EXPECT_NE(radio().frequency_hz(), 7050000u);
  EXPECT_EQ(text_at(16, 37, 8), "        ");
}

TEST_F(AlarmsTest, TuesdayEntryRunsItsMacroAndLeavesItsNameInTheChannelColumn) {
  write_file("tovril.sch", "3 21:00 NET 1\n");
  write_file("net.tvx", "FREQ=14.250.00\nMODE=USB\n");
  radio().set_mode(sim::Mode::lsb);
  radio().set_frequency_hz(7030000);
  load_schedule(station());
  start_at(pc_time(0, 20, 59, 58));  // Sunday
  run_loop(5s);
  EXPECT_TRUE(morse_.sent.empty());
  start_at(pc_time(kTuesday, 20, 59, 58));
  run_loop(5s);
  EXPECT_EQ(morse_.texts(), std::vector<std::string>{"NET"});
  EXPECT_EQ(times(), std::vector<std::string>{"21:00:00"});
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  EXPECT_EQ(text_at(16, 37, 8), "NET     ");
  EXPECT_EQ(text_at(16, 32, 4), "USB ");
}

TEST_F(AlarmsTest, TheHourOffsetMovesTheHourButNotTheWeekday) {
  station().settings.hour_offset = 8;
  write_file("tovril.sch", "3 0:00 STATION 0\n2 0:00 X 0\n");
  load_schedule(station());
  start_at(pc_time(kMonday, 15, 59, 58));  // station time Tuesday 00:00
  run_loop(5s);
  EXPECT_EQ(morse_.texts(), std::vector<std::string>{"X"});
}

TEST_F(AlarmsTest, AKeyDuringTheNameCancelsTheMacroAndIsUsedUp) {
  write_file("tovril.sch", "0 12:01 NET 1\n");
  write_file("NET.TVX", "FREQ=7.050.00\n");
  load_schedule(station());
  morse_.during = [this] { type("x"); };
  start_at(pc_time(0, 12, 0, 58));
  run_loop(5s);
  EXPECT_EQ(morse_.texts(), std::vector<std::string>{"NET"});
  EXPECT_NE(radio().frequency_hz(), 7050000u);
  EXPECT_TRUE(machine().keyboard().empty());
  EXPECT_EQ(display_.bells, 0) << "the main loop never saw the key";
  EXPECT_EQ(text_at(16, 23, 36).find("Schedule"), std::string::npos);
  EXPECT_EQ(text_at(16, 37, 8), "        ");
}

TEST_F(AlarmsTest, NothingFiresWhileTheSetupMenuIsOpenNorLaterInThatMinute) {
  station().settings.id_timer = 1;
  write_file("tovril.sch", "0 12:10 NET 0\n");
  load_schedule(station());
  start_at(pc_time(0, 12, 9, 50));
  // F8 at 12:09:55, ESC at 12:10:05: the menu is open across 12:10:00.
  at_pc_time(pc_time(0, 12, 9, 55), [this] { press(0x42); });
  at_pc_time(pc_time(0, 12, 10, 5), [this] {
    EXPECT_EQ(setup_active(station()), 1);
    type("\x1B");
  });
  run_loop(80s);
  EXPECT_EQ(setup_active(station()), 0);
  EXPECT_TRUE(morse_.sent.empty());
  run_loop(9min);  // on to 12:20
  EXPECT_EQ(morse_.texts(), std::vector<std::string>{"W1AW"});
}

TEST_F(AlarmsTest, ScheduledMacroEndingWithARadioChoiceBlanksTheChannelText) {
  write_file("tovril.sch", "0 12:01 RIG 1\n0 12:01 HOLD 1\n");
  write_file("RIG.TVX", "MODE=USB\nRADIO=IC-735\n");
  load_schedule(station());
  set_text(station().radio.channel_text, " VFO-A  ");
  station().radio.program_ran = 1;
  start_at(pc_time(0, 12, 1, 0));
  machine().dos().set_wall_clock(pc_time(0, 12, 1, 0));
  check_alarms(station());
  // RIG: the radio changed, the text is blanked; HOLD.TVX does not exist,
  // and its name is shown all the same. The program ran flag is the F6
  // picker's: the schedule leaves it.
  EXPECT_EQ(std::string(station().radio.channel_text), "HOLD");
  EXPECT_EQ(station().radio.channel_hold, 1);
  EXPECT_EQ(station().radio.program_ran, 1);
  EXPECT_EQ(station().radio.radio_changed, 0);
  EXPECT_STREQ(station().settings.radio_name, "IC-735");

  write_file("tovril.sch", "0 12:02 RIG 1\n");
  load_schedule(station());
  start_at(pc_time(0, 12, 2, 0));
  check_alarms(station());
  EXPECT_EQ(std::string(station().radio.channel_text), "        ");
  EXPECT_EQ(station().radio.radio_changed, 0);
}

// Every loop that waits for a key keeps the alarms: the main loop, the
// field editor (F2), the mode picker (F3), the scan window (F7) and the
// macro picker (F6).
struct WaitingPlace {
  const char* name;
  void (*open)(Station& station);
};
std::ostream& operator<<(std::ostream& os, const WaitingPlace& p) { return os << p.name; }

class AlarmsWhileWaitingTest : public AlarmsTest, public ::testing::WithParamInterface<WaitingPlace> {};

TEST_P(AlarmsWhileWaitingTest, IdentificationFiresOnTheSecond) {
  station().settings.id_timer = 1;
  write_file("CQ.TVX", "MODE=CW\n");
  AudienceScope main_screen(station(), Audience::main_screen);
  start_at(pc_time(0, 12, 9, 59));
  at_pc_time(pc_time(0, 12, 10, 2), [this] { type("\x1B"); });
  try {
    GetParam().open(station());
  } catch (const pc::ProgramExit&) {
  }
  EXPECT_EQ(morse_.texts(), std::vector<std::string>{"W1AW"});
  EXPECT_EQ(times(), std::vector<std::string>{"12:10:00"});
}

// A scheduled macro's EXEC gives the terminal to another program; when it
// returns, what was on the screen comes back: the window that was open,
// which goes on taking keys, not the main screen drawn over it.
TEST_P(AlarmsWhileWaitingTest, AScheduledExecGivesBackTheScreenItRanOver) {
  write_file("LOG.TVX", "EXEC=logger\n");
  write_file("CQ.TVX", "MODE=CW\n");
  write_file("tovril.sch", "0 12:10 LOG 1\n");
  load_schedule(station());
  AudienceScope main_screen(station(), Audience::main_screen);
  start_at(pc_time(0, 12, 9, 58));
  // Every row but the live ones: the frequency digits (a scan moves them)
  // and the status row, where the banner and the clock come and go.
  auto screen = [this] {
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += (row >= 10 && row <= 13) || row == 16 ? "" : row_text(row) + "\n";
    return rows;
  };
  std::string before, after;
  at_pc_time(pc_time(0, 12, 9, 59), [&] { before = screen(); });
  at_pc_time(pc_time(0, 12, 10, 9), [&] {
    after = screen();
    type("\x1B");
  });
  try {
    GetParam().open(station());
  } catch (const pc::ProgramExit&) {
  }
  ASSERT_EQ(runner_.runs.size(), 1u);
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Places, AlarmsWhileWaitingTest,
                         ::testing::Values(WaitingPlace{"MainLoop", [](Station& station) { run_main_loop(station); }},
                                           WaitingPlace{"FrequencyField", enter_frequency},
                                           WaitingPlace{"MemoryField", enter_memory},
                                           WaitingPlace{"ModePicker", pick_mode},
                                           WaitingPlace{"ScanWindow", scan_window},
                                           WaitingPlace{"MacroPicker", pick_macro}),
                         [](const ::testing::TestParamInfo<WaitingPlace>& info) { return info.param.name; });

// Whatever the radio and however long its poll takes, the idle passes come
// often enough that no second 0 goes by unseen.
struct RadioCase {
  const char* name;
  const char* model;
  bool silent;
};
std::ostream& operator<<(std::ostream& os, const RadioCase& c) { return os << c.name; }

class AlarmsEveryRadioTest : public AlarmsTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(AlarmsEveryRadioTest, IdentificationNeverMissed) {
  use_radio(GetParam().model);
  radio().faults.silent = GetParam().silent;
  station().settings.id_timer = 1;
  start_at(pc_time(0, 12, 0, 30));
  run_loop(60min);
  EXPECT_EQ(times(),
            (std::vector<std::string>{"12:10:00", "12:20:00", "12:30:00", "12:40:00", "12:50:00", "13:00:00"}));
}

INSTANTIATE_TEST_SUITE_P(
    Radios, AlarmsEveryRadioTest,
    ::testing::Values(RadioCase{"Icom", "IC-271", false}, RadioCase{"IcomSilent", "IC-271", true},
                      RadioCase{"Kenwood", "TS-440", false}, RadioCase{"KenwoodSilent", "TS-440", true},
                      RadioCase{"Yaesu", "FT-990", false}, RadioCase{"YaesuSilent", "FT-757", true},
                      RadioCase{"TenTec", "Paragon", false}, RadioCase{"TenTecSilent", "Paragon", true}),
    [](const ::testing::TestParamInfo<RadioCase>& info) { return info.param.name; });

// The announcements as the speaker sounds them, through the Morse sender:
// the identification at 12:10:00, then a schedule entry of the same minute,
// each starting on its second and blocking the pass for its full length.
class AlarmsSpeakerTest : public SimRadioTest {
 protected:
  AlarmsSpeakerTest() { machine().speaker().set_output(&log_); }
  ~AlarmsSpeakerTest() override { machine().speaker().set_output(nullptr); }
  testing_support::SpeakerLog log_;
};

TEST_F(AlarmsSpeakerTest, IdentificationAndScheduleAreHeardOnTheSecond) {
  set_text(station().settings.callsign, "W1AW");
  station().settings.id_timer = 1;
  write_file("tovril.sch", "0 12:10 NET 0\n");
  load_schedule(station());
  machine().dos().set_wall_clock(pc_time(0, 12, 9, 59));
  uint64_t start = machine().now_us();
  run_loop(30s);
  constexpr double kToneHz = 1193182.0 / 1634;
  ASSERT_FALSE(log_.changes.empty());
  uint64_t first_tone = log_.changes.front().t_us - start;
  EXPECT_GE(first_tone, 1000000u) << "not before 12:10:00";
  EXPECT_LT(first_tone, 2000000u) << "within second 0";
  // W1AW, then after the pass moves on at once, NET: one run of signs.
  EXPECT_EQ(testing_support::morse_heard(log_.changes, 55, kToneHz), ".-- .---- .- .-- -. . -");
}

// On the main screen the identification sounds while the station goes on:
// a network client's set is served and answered while its Morse sounds,
// and its banner stays whole on the status row, clock and all, until it is
// cleared after the Morse; then the row comes back.
TEST_F(AlarmsSpeakerTest, TheIdentificationSoundsWhileANetworkSetIsServedAndItsBannerStaysWhole) {
  set_text(station().settings.callsign, "W1AW");
  station().settings.id_timer = 1;
  station().settings.hilite_color = kHilite;
  machine().dos().set_wall_clock(pc_time(0, 12, 9, 59));
  const uint64_t start = machine().now_us();
  const control::SessionId client = control::open_session(station());
  ASSERT_GE(client, 0);
  uint64_t set_at = 0, answered_at = 0;
  machine().schedule_at(start + 2000000, [&] {
    set_at = machine().now_us();
    control::receive(station(), client, "F 7040000\n");
  });
  // Each millisecond: the banner's cells while it stands, and when it went.
  std::vector<std::string> broken;
  uint64_t shown_from = 0, cleared_at = 0;
  for (uint64_t t = start + 900000; t < start + 8000000; t += 1000) {
    machine().schedule_at(t, [&, t] {
      const std::string bar = text_at(16, 23, 36);
      bool whole = bar == kIdentification;
      for (int column = 23; column < 59; ++column) whole = whole && attr(16, column) == kHilite;
      if (whole && shown_from == 0) shown_from = t;
      if (shown_from != 0 && cleared_at == 0 && !whole) {
        if (bar.find("Station") != std::string::npos) broken.push_back(bar);
        if (bar.find("Station") == std::string::npos) cleared_at = t;
      }
      if (answered_at == 0 && control::output(station(), client).find("RPRT 0") != std::string::npos) {
        answered_at = t;
      }
    });
  }
  run_main_loop_until([&] { return machine().now_us() >= start + 8000000; }, 9000);
  constexpr double kToneHz = 1193182.0 / 1634;
  ASSERT_FALSE(log_.changes.empty());
  EXPECT_EQ(testing_support::morse_heard(log_.changes, 55, kToneHz), ".-- .---- .- .--");
  const uint64_t last_edge = log_.changes.back().t_us;
  ASSERT_NE(shown_from, 0u);
  EXPECT_LE(shown_from, log_.changes.front().t_us + 1000) << "shown as the Morse begins";
  EXPECT_TRUE(broken.empty()) << broken.front();
  ASSERT_NE(cleared_at, 0u);
  EXPECT_GE(cleared_at, last_edge);
  ASSERT_NE(answered_at, 0u) << "the set was served";
  EXPECT_LT(answered_at, last_edge) << "while the Morse sounded";
  EXPECT_GT(answered_at, set_at);
  EXPECT_EQ(radio().frequency_hz(), 7040000u);
  // The row back: the model and the clock.
  EXPECT_EQ(text_at(16, 23, 6), "IC-271");
  EXPECT_EQ(text_at(16, 47, 3), "12:");
}

}  // namespace
