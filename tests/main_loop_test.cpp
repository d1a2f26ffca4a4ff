/*
 * Runs the main screen's loop, and then the whole program, against a simulated machine whose clock
 * also drives the scripted keys. Each test queues its key presses, radio changes and looks at the
 * screen before it calls run_loop or run_program, because those calls return only when the time is
 * up or the operator leaves. run_loop gives no value when its time runs out with the loop still
 * going, and the exit status when a key ended it. The later tests attach a simulated radio to the
 * first serial port and follow its polls on the display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/audience.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/uart.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "sim/sim_radio.h"
#include "support/program_fixture.h"
#include "ui/main_screen.h"
#include "state/station.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ProgramTest;

class MainLoopTest : public ProgramTest {
 protected:
  // Presses a key `ms` into the run.
  void key_at(uint64_t ms, pc::Keystroke k) {
    // The helper counts in milliseconds and the machine in microseconds. The key goes into the
    // keyboard buffer at that moment, as if pressed then.
    machine().schedule_in(ms * 1000, [this, k] { machine().keyboard().push(k); });
  }
  void at(uint64_t ms, std::function<void()> action) { machine().schedule_in(ms * 1000, std::move(action)); }
  // A key without a character has a code of 128 plus its scan code. The keystroke carries
  // character 0 and the bare scan code, so the 128 is taken off again.
  static pc::Keystroke ext(KeyCode k) { return {0, static_cast<uint8_t>(k - 128)}; }
  static pc::Keystroke ch(char c) { return {static_cast<uint8_t>(c), 0}; }

  // A screen that is not the main screen: every cell different.
  void paint_screen() {
    // Rows and columns count from 1: cell 81 is row 2, column 2, with attribute 567 & 0x7F = 0x37
    // and the letter D. Neighbouring cells differ in both halves, so a restore shifted by a column
    // would show.
    for (int i = 0; i < 2000; ++i) put_cell(station(), i / 80 + 1, i % 80 + 1, (i * 7) & 0x7F, 'A' + i % 26);
    set_cursor(station(), 10, 20);
  }
  std::array<uint16_t, 2000> screen() const {
    std::array<uint16_t, 2000> cells;
    for (int i = 0; i < 2000; ++i) cells[i] = cell(i / 80 + 1, i % 80 + 1);
    return cells;
  }
};

TEST_F(MainLoopTest, OpensTheMainScreenWithTheCursorHidden) {
  paint_screen();
  station().settings.text_color = 0x1F;
  // Checked from inside the run, since the audience of interest is the one set while the loop is
  // active.
  machine().schedule_in(500000, [this] { EXPECT_EQ(current_audience(station()), Audience::main_screen); });
  EXPECT_EQ(run_loop(1000ms), std::nullopt);
  EXPECT_EQ(text_at(1, 1, 13), " Tovril v1.00");
  EXPECT_EQ(text_at(25, 1, 9), " F1 Help ");
  // High byte 0x1F is the text colour set above, low byte 0x20 a blank; the painted letter must be
  // gone.
  EXPECT_EQ(cell(3, 2), 0x1F20) << "cleared in the text colour before drawing";
  EXPECT_EQ(text_at(16, 23, 6), "IC-271") << "the idle pass updates the status row";
  EXPECT_FALSE(machine().video().cursor_visible());
}

TEST_F(MainLoopTest, ClockTicksOnTheIdlePass) {
  EXPECT_EQ(run_loop(1500ms), std::nullopt);
  std::string first = text_at(16, 47, 8);
  // The loop is entered a second time on the same station, and the clock goes on from where the
  // first run left it.
  EXPECT_EQ(run_loop(3000ms), std::nullopt);
  EXPECT_NE(text_at(16, 47, 8), first);
  // Of the eight characters only the last two, the seconds, may differ.
  EXPECT_EQ(text_at(16, 47, 6), first.substr(0, 6)) << first;
}

TEST_F(MainLoopTest, EscAndAltXRestoreTheScreenAndCursorAndExitZero) {
  for (pc::Keystroke leave : {ch('\x1B'), ext(key::kAltX)}) {
    paint_screen();
    std::array<uint16_t, 2000> before = screen();
    // With another text colour in force at the end, a screen that was cleared or redrawn instead
    // of put back from saved cells would not match the copy taken before.
    at(300, [this] { station().settings.text_color = 0x4F; });  // colours changed meanwhile
    key_at(600, leave);
    EXPECT_EQ(run_loop(5000ms), 0);
    EXPECT_EQ(screen(), before);
    // Row in the high byte and column in the low one, the position paint_screen left.
    EXPECT_EQ(get_cursor(station()), (10 << 8) | 20);
  }
}

TEST_F(MainLoopTest, KeysWithoutAnActionBeepOncePerKey) {
  const pc::Keystroke keys[] = {ext(key::kF9),    ext(key::kF10), ext(key::kHome), ext(key::kEnd), ext(key::kLeft),
                                ext(key::kRight), ch('a'),        ch('Q'),         ch('\r'),       ch(' ')};
  // The keys are all waiting before the loop starts, so the bell count also shows that none is
  // dropped or beeped twice when they come in a burst.
  for (pc::Keystroke k : keys) machine().keyboard().push(k);
  std::optional<int> status = run_loop(2000ms);
  EXPECT_EQ(status, std::nullopt);
  EXPECT_EQ(display_.bells, static_cast<int>(std::size(keys)));
  EXPECT_EQ(text_at(1, 1, 13), " Tovril v1.00");
}

// A shell that notes what it was given and how the screen looked.
class NotingShell final : public pc::ProcessRunner {
 public:
  explicit NotingShell(Station& station) : machine_(station.machine()), station_(station) {}
  // Called in place of starting a process. It must look at the screen during the call, because the
  // program redraws it as soon as the shell returns.
  int run(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& environment) override {
    ++runs;
    this->program = program;
    this->args = args;
    auto p = environment.find("PROMPT");
    prompt = p == environment.end() ? "" : p->second;
    const uint16_t* shown = machine_.video().shown();
    blank = true;
    // One cell that is not a blank in the current text colour makes the result false for good.
    for (int i = 0; i < 2000; ++i) blank = blank && (shown[i] & 0xFF) == ' ' && (shown[i] >> 8) == station_.settings.text_color;
    cursor_row = machine_.video().cursor_row();
    cursor_column = machine_.video().cursor_column();
    // A negative result tells the caller that the program could not be started.
    return result;
  }
  pc::Machine& machine_;
  Station& station_;
  // The count covers every attempt, while program, args and prompt keep only the latest one.
  int runs = 0, result = 0;
  std::string program, prompt;
  std::vector<std::string> args;
  bool blank = false;
  // Not a screen position, so a cursor reported at 0, 0 proves that run was called.
  int cursor_row = -1, cursor_column = -1;
};

TEST_F(MainLoopTest, AltZRunsTheShellWithThePromptAndRedraws) {
  for (int result : {0, -1}) {  // a shell that ran, and one that could not start
    NotingShell shell(station());
    shell.result = result;
    machine().dos().set_runner(&shell);
    // Set afresh on each pass: the changed prompt stays in the environment, and a second pass
    // would otherwise start from it.
    machine().dos().set_environment({{"COMSPEC", "/bin/bash"}, {"PROMPT", "$P$G"}});
    key_at(400, ext(key::kAltZ));
    EXPECT_EQ(run_loop(1500ms), std::nullopt);
    // A COMSPEC that cannot start falls back to the command processor.
    EXPECT_EQ(shell.runs, result < 0 ? 2 : 1);
    EXPECT_EQ(shell.program, result < 0 ? "command.com" : "/bin/bash");
    EXPECT_TRUE(shell.args.empty());
    EXPECT_EQ(shell.prompt, "[TOVRIL] $P$G ");
    EXPECT_TRUE(shell.blank) << "the screen is cleared for the shell";
    EXPECT_EQ(shell.cursor_row, 0);
    EXPECT_EQ(shell.cursor_column, 0);
    EXPECT_EQ(machine().dos().getenv("PROMPT"), "[TOVRIL] $P$G ") << "the prompt stays for the rest of the run";
    EXPECT_EQ(text_at(1, 1, 13), " Tovril v1.00") << "redrawn after the shell";
    EXPECT_FALSE(machine().video().cursor_visible());
    EXPECT_EQ(display_.bells, 0);
    // The shell object ends with this pass of the loop, so the machine must not keep its address.
    machine().dos().set_runner(&runner_);
  }
}

// Without COMSPEC, or with an empty one, the shell escape still gives a
// shell: the command processor's own (the host's /bin/sh).
TEST_F(MainLoopTest, AltZWithoutComspecRunsTheCommandProcessor) {
  // An unset COMSPEC and one that is set but empty have to lead to the same result.
  for (auto env : {std::map<std::string, std::string>{}, std::map<std::string, std::string>{{"COMSPEC", ""}}}) {
    runner_.runs.clear();
    machine().dos().set_environment(env);
    key_at(400, ext(key::kAltZ));
    EXPECT_EQ(run_loop(1500ms), std::nullopt);
    ASSERT_EQ(runner_.runs.size(), 1u);
    EXPECT_EQ(runner_.runs[0].program, "command.com");
    EXPECT_EQ(display_.bells, 0);
    EXPECT_EQ(text_at(1, 1, 13), " Tovril v1.00");
  }
}

TEST_F(MainLoopTest, ProgramWithoutRadioCommandsOpensTheDisplayAndEscEndsIt) {
  // Num Lock is on before the program starts, so the test can see it turned off during the run and
  // put back at the end.
  machine().keyboard().set_status(pc::Keyboard::kNumLock);
  bool seen_main_screen = false;
  // Starts with the value that fails the check below, so a look that never happened can't pass.
  bool num_lock_while_running = true;
  int cleared_in = 0;
  at(2000, [&] {
    seen_main_screen = text_at(1, 1, 13) == " Tovril v1.00";
    cleared_in = attr(3, 2);
    num_lock_while_running = machine().keyboard().num_lock();
  });
  key_at(2500, ch('\x1B'));
  EXPECT_EQ(run_program({"TEXT_COLOR=YELLOW,BLUE"}), 0);
  EXPECT_TRUE(seen_main_screen);
  // Yellow, 14, in the low half and blue, 1, in the high half of the attribute make 0x1E.
  EXPECT_EQ(cleared_in, 0x1E) << "the settings command took effect before the screen opened";
  EXPECT_FALSE(num_lock_while_running);
  EXPECT_TRUE(machine().keyboard().num_lock()) << "the exit handler ran";
}

// The whole program with no radio command, against a simulated IC-271 on
// COM1, the keys and the radio's changes scripted on the machine's clock.
class LiveDisplayTest : public ProgramTest {
 protected:
  // The radio listens at address 0x20, the third byte of the frames that the VFO test looks for.
  LiveDisplayTest() : radio_(sim::make_sim_radio(machine(), 0x0020)) { machine().com(0).set_backend(radio_.get()); }
  // The port must let go of the radio before radio_ is destroyed; the machine belongs to the base
  // class and outlives it.
  ~LiveDisplayTest() override { machine().com(0).set_backend(nullptr); }

  void at(uint64_t ms, std::function<void()> action) { machine().schedule_in(ms * 1000, std::move(action)); }
  void key_at(uint64_t ms, pc::Keystroke k) {
    at(ms, [this, k] { machine().keyboard().push(k); });
  }
  static pc::Keystroke f4() { return {0, key::kF4 - 128}; }
  // Notes what the display shows at `ms`.
  struct Seen {
    // The frequency comes from the station's state and the rest from the screen: two rows of the
    // large digits, then the mode and channel cells of the status row.
    std::string freq, digits_top, digits_bottom, mode, channel;
  };
  // Fills the caller's variable later, during the run, so that variable must still exist when
  // run_program is under way.
  void look_at(uint64_t ms, Seen& seen) {
    at(ms, [this, &seen] {
      seen = {station().radio.freq_text, text_at(10, 23, 36), text_at(13, 23, 36), text_at(16, 32, 4), text_at(16, 37, 8)};
    });
  }
  int run_until_esc(uint64_t ms) {
    // The key has to be queued first, because run_program does not return until it arrives. Looks
    // must be set for earlier times than this.
    key_at(ms, {27, 0});
    return run_program({});
  }
  bool heard(const std::vector<uint8_t>& frame) const {
    const std::vector<uint8_t>& h = radio_->heard();
    // Finds the frame's bytes in one piece anywhere in what the radio has received so far, so a
    // frame once heard stays heard.
    return std::search(h.begin(), h.end(), frame.begin(), frame.end()) != h.end();
  }

  std::unique_ptr<sim::SimRadio> radio_;
};

TEST_F(LiveDisplayTest, DigitsFollowTheRadiosDialWithinAPoll) {
  Seen before, after;
  look_at(2000, before);
  // Set at the same moment as the first look. That look still sees the old frequency, since the
  // display learns of a change only from a poll.
  at(2000, [this] { radio_->set_frequency_hz(7050000); });
  look_at(2000 + 1500, after);  // the poll under way may have read the old dial
  EXPECT_EQ(run_until_esc(3800), 0);

  EXPECT_EQ(before.freq, "14.250.00");
  EXPECT_EQ(before.mode, "USB ");
  EXPECT_EQ(before.digits_bottom,
            "  \xDB   \xDB  \xDC  \xDB\xDC\xDC \xDC\xDC\xDB \xDB\xDC\xDB  \xDC  \xDB\xDC\xDB \xDB\xDC\xDB ");
  // Below 10 MHz the text keeps its nine characters, with a blank in the tens place.
  EXPECT_EQ(after.freq, " 7.050.00");
  EXPECT_EQ(after.digits_top.substr(0, 8), "    \xDC\xDC\xDC ") << "a blank, then the 7";
}

TEST_F(LiveDisplayTest, SilentRadioBlanksDigitsAndModeButTheVfoTextStays) {
  key_at(1000, f4());  // VFO letter 0: VFO=A
  at(1800, [this] { radio_->faults.silent = true; });
  // A poll to a silent radio takes 705 ms (both requests unechoed, both
  // replies waited for in full): three of them after 1800 ms have ended by
  // 3915 ms, whatever the poll was doing at 1800.
  Seen silent;
  look_at(4000, silent);
  std::string mode, channel, row;
  at(4000, [&] {
    // Read from the station and not from the screen, because the message on the status row starts
    // at column 23 and runs across the mode cells at 32 to 35.
    mode = station().radio.mode_text;
    channel = station().radio.channel_text;
    row = text_at(16, 23, 24);
  });
  EXPECT_EQ(run_until_esc(4200), 0);
  EXPECT_EQ(silent.freq, "         ");
  EXPECT_EQ(silent.digits_top, std::string(36, ' '));
  EXPECT_EQ(silent.digits_bottom, std::string(36, ' '));
  EXPECT_EQ(mode, "    ");
  EXPECT_EQ(channel, " VFO-A  ");
  // The message has 19 characters; the five blanks after it show that the row was cleared beyond
  // its end.
  EXPECT_EQ(row, "No reply from radio     ") << "three polls went unanswered";
}

TEST_F(LiveDisplayTest, RadioThatNeverAnswersShowsNoDigits) {
  radio_->faults.silent = true;
  Seen seen;
  // Three unanswered polls take 3 x 705 = 2115 ms, so at 2000 ms the message about the missing
  // reply is not up yet and the mode and channel cells can still be read from the screen.
  look_at(2000, seen);
  EXPECT_EQ(run_until_esc(2500), 0);
  EXPECT_EQ(seen.digits_top, std::string(36, ' '));
  EXPECT_EQ(seen.mode, "    ");
  EXPECT_EQ(seen.channel, "        ");
}

TEST_F(LiveDisplayTest, F4TogglesBetweenTheVfos) {
  // The two frames differ only in the byte before the closing 0xFD: 0 selects VFO A, 1 selects VFO
  // B.
  const std::vector<uint8_t> vfo_a = {0xFE, 0xFE, 0x20, 0xE0, 0x07, 0x00, 0xFD};
  const std::vector<uint8_t> vfo_b = {0xFE, 0xFE, 0x20, 0xE0, 0x07, 0x01, 0xFD};
  key_at(1000, f4());
  bool b_before_second_press = true;
  // Taken between the two presses, because the record of received bytes could not tell afterwards
  // which press had sent the frame.
  at(1900, [&] { b_before_second_press = heard(vfo_b); });
  key_at(2000, f4());
  Seen seen;
  look_at(3600, seen);  // the screen shows it after the poll that follows the key
  EXPECT_EQ(run_until_esc(3800), 0);
  EXPECT_TRUE(heard(vfo_a));
  EXPECT_FALSE(b_before_second_press) << "the first press selects VFO A";
  EXPECT_TRUE(heard(vfo_b)) << "with the VFO letter A, F4 sends VFO=B";
  EXPECT_EQ(radio_->vfo(), 1);
  EXPECT_EQ(seen.channel, " VFO-B  ");
  // Nothing in this test sets a frequency, so the number shown is the one the simulated radio
  // already had on its second VFO.
  EXPECT_EQ(seen.freq, " 7.050.00") << "the display follows to VFO B's frequency";
}

// A typing error in the F2 window is the operator's to read: the whole
// message on the status row for a moment, and the display goes on (the
// next entry tunes the radio).
struct TypingError {
  const char* name;
  const char* typed;
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const TypingError& e) { return os << e.name; }

class FrequencyTypoTest : public LiveDisplayTest, public ::testing::WithParamInterface<TypingError> {};

TEST_P(FrequencyTypoTest, ShowsOnTheStatusRowAndTheDisplayStays) {
  static pc::Keystroke f2 = {0, key::kF2 - 128};
  const std::string message = GetParam().message;
  // The message is centred in the 36 columns from 23. With 31 characters it starts at 23 + (36 -
  // 31) / 2 = 25, the division rounding down.
  const int column = 23 + (36 - static_cast<int>(message.size())) / 2;
  key_at(1000, f2);
  // Typed 200 ms after F2, when the entry window is open to take it.
  at(1200, [this] { type(std::string(GetParam().typed) + "\r"); });
  bool shown = false;
  for (uint64_t ms = 1200; ms < 3000; ms += 10) {
    // The message goes away by itself, so the row is sampled every 10 ms and one full match is
    // enough. The locals captured by reference stay valid because run_program returns before they
    // end.
    at(ms, [&, this] { shown = shown || text_at(16, column, static_cast<int>(message.size())) == message; });
  }
  // A second entry, correct this time, must still reach the radio, which shows that the error
  // closed neither the program nor the way to the window.
  key_at(3000, f2);
  at(3200, [this] { type("7.050.00\r"); });
  EXPECT_EQ(run_until_esc(5000), 0);
  EXPECT_TRUE(shown) << "the whole message, centred on the status row";
  // The error belongs on the screen alone; nothing may reach the program's text output.
  EXPECT_EQ(output_.text(), "");
  EXPECT_EQ(radio_->frequency_hz(), 7050000u) << "the display went on";
}

// Each entry has nine characters, as many as the valid 14.250.00, so it is refused for where its
// points stand and not for its length.
INSTANTIATE_TEST_SUITE_P(Entries, FrequencyTypoTest,
                         ::testing::Values(TypingError{"TwoKilohertzDigits", "14.25.000", "Incomplete or invalid frequency"},
                                           TypingError{"NoMegahertz", ".250.0000", "Incomplete or invalid frequency"},
                                           TypingError{"TwoPoints", "1..250.00", "Incomplete or invalid frequency"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
