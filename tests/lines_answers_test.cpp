// The plain lines' answers on the virtual clock, for a CI-V and a Kenwood
// radio: every line typed gets one line back, the operator's own set at
// once after the radio has been read back, a set to a silent radio a line
// within 3 s, a change made on the radio once, within 0.7 s after it
// stopped; and the settings and the Morse of the plain lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "screen/screen.h"
#include "state/morse_setting.h"
#include "state/settings.h"
#include "state/station.h"
#include "support/morse_listener.h"
#include "support/sim_fixture.h"
#include "support/speaker_log.h"

namespace {

using namespace std::chrono_literals;

// Each line the program writes, with the moment it came.
struct TimedLine {
  uint64_t at_us;
  std::string text;
};

class TimedOutput final : public pc::OutputSink {
 public:
  explicit TimedOutput(pc::Machine& machine) : machine_(machine) {}
  void write(std::string_view text) override {
    for (char c : text) {
      if (c == '\n') {
        lines.push_back({machine_.now_us(), partial_});
        partial_.clear();
      } else {
        partial_ += c;
      }
    }
  }
  std::vector<TimedLine> lines;

 private:
  pc::Machine& machine_;
  std::string partial_;
};

class LinesAnswersTest : public testing_support::SimRadioTest {
 protected:
  LinesAnswersTest() {
    install_program_hooks({}, true);
    machine().dos().set_output(&out_);
    // Sunday 11:00:00: no alarm falls due.
    machine().dos().set_wall_clock(1797764400);
    station().settings.id_timer = 0;
    station().settings.wwv_report = 0;
  }
  ~LinesAnswersTest() override { machine().dos().set_output(nullptr); }

  void at(std::chrono::milliseconds t, std::function<void()> action) {
    machine().schedule_at(static_cast<uint64_t>(t.count()) * 1000, std::move(action));
  }
  void line_at(std::chrono::milliseconds t, const std::string& text) {
    at(t, [this, text] {
      typed_.push_back(machine().now_us());
      machine().line_input().push(text);
    });
  }
  // Notes the end of every status poll, each millisecond from `from` to
  // `to`.
  void watch_polls(std::chrono::milliseconds from, std::chrono::milliseconds to) {
    for (auto t = from; t < to; t += 1ms) {
      at(t, [this] {
        uint32_t asked = status_polls_asked(station());
        if (asked != polls_seen_) poll_ends_.push_back(machine().now_us());
        polls_seen_ = asked;
      });
    }
  }
  // The lines written from `from_us` on.
  std::vector<std::string> said_from(uint64_t from_us) const {
    std::vector<std::string> out;
    for (const TimedLine& l : out_.lines) {
      if (l.at_us >= from_us) out.push_back(l.text);
    }
    return out;
  }
  // The first line written at or after `from_us`.
  const TimedLine* first_from(uint64_t from_us) const {
    for (const TimedLine& l : out_.lines) {
      if (l.at_us >= from_us) return &l;
    }
    return nullptr;
  }

  TimedOutput out_{machine()};
  std::vector<uint64_t> typed_;
  std::vector<uint64_t> poll_ends_;
  uint32_t polls_seen_ = 0;
};

struct Family {
  const char* name;
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

// Notes when each byte from the radio arrives, on its way to the UART.
class ByteTimes final : public pc::LineReceiver {
 public:
  ByteTimes(pc::Machine& machine, pc::LineReceiver& uart) : machine_(machine), uart_(uart) {}
  void receive(uint8_t byte) override {
    at_us.push_back(machine_.now_us());
    uart_.receive(byte);
  }
  void receive_framing_error() override { uart_.receive_framing_error(); }
  // The last byte that came at or before `t_us`; 0 for none.
  uint64_t last_before(uint64_t t_us) const {
    uint64_t last = 0;
    for (uint64_t t : at_us) {
      if (t <= t_us) last = t;
    }
    return last;
  }
  std::vector<uint64_t> at_us;

 private:
  pc::Machine& machine_;
  pc::LineReceiver& uart_;
};

class LinesFamilyTest : public LinesAnswersTest, public ::testing::WithParamInterface<Family> {
 protected:
  LinesFamilyTest() {
    use_radio(GetParam().model);
    radio().attach(&bytes_);
  }
  ByteTimes bytes_{machine(), machine().com(0)};
};

struct Answer {
  const char* line;
  const char* answer;  // the one line back begins so
  bool read_back;      // a set, answered once the radio was read back
};

// Each line 2 s after the one before; each answer the only line between
// them, within 300 ms after the poll that read the radio back.
TEST_P(LinesFamilyTest, EveryLineGetsOneAnswerAtOnceAfterTheRadioIsReadBack) {
  const std::vector<Answer> answers = {
      {"FREQ=7.074.00", "7.074.00", true},
      {"MODE=CW", "CW", true},
      {"up 5", "7.074.50", true},
      {"down", "7.074.40", true},
      {"MODE=CW", "CW", true},
      {"status", "7.074.40 CW", false},
      {"CALLSIGN=W1AW", "CALLSIGN W1AW", false},
      {"mode=xyz", "Error: Unknown mode XYZ: AM FM CW LSB USB", false},
      {"FREQ=7.1", "Error: Bad frequency 7.1: as 14.250.00", false},
      {"MEMO=x", "Error: No memory X: 0 to 99", false},
      {"frob", "Error: Unknown command FROB: see help", false},
      {"morse speed 99", "Error: Morse speed 10 to 40", false},
  };
  for (size_t i = 0; i < answers.size(); ++i) line_at(2s + 2s * static_cast<int>(i), answers[i].line);
  watch_polls(1s, 2s + 2s * static_cast<int>(answers.size()));
  EXPECT_EQ(run_lines(2s + 2s * static_cast<int>(answers.size())), std::nullopt);
  ASSERT_EQ(typed_.size(), answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    const uint64_t next = i + 1 < typed_.size() ? typed_[i + 1] : UINT64_MAX;
    std::vector<std::string> between;
    for (const TimedLine& l : out_.lines) {
      if (l.at_us >= typed_[i] && l.at_us < next) between.push_back(l.text);
    }
    ASSERT_EQ(between.size(), 1u) << answers[i].line;
    EXPECT_EQ(between[0].substr(0, std::string(answers[i].answer).size()), answers[i].answer) << answers[i].line;
    const TimedLine* answer = first_from(typed_[i]);
    ASSERT_NE(answer, nullptr);
    EXPECT_LE(answer->text.size(), 41u) << answer->text;
    EXPECT_LT(answer->at_us - typed_[i], 1000000u) << answers[i].line;
    if (!answers[i].read_back) continue;
    // Said within 300 ms of the radio's last byte before it: its answer
    // to the set, or the reply that read it back.
    const uint64_t confirmed = bytes_.last_before(answer->at_us);
    EXPECT_GT(confirmed, typed_[i]) << answers[i].line;
    EXPECT_LE(answer->at_us - confirmed, 300000u) << answers[i].line;
  }
}

TEST_P(LinesFamilyTest, ASetToASilentRadioSaysWhatWasNotDoneWithin3s) {
  at(1500ms, [this] { radio().faults.silent = true; });
  line_at(2s, "FREQ=7.000.00");
  line_at(6s, "MODE=FM");
  line_at(10s, "up");
  EXPECT_EQ(run_lines(14s), std::nullopt);
  ASSERT_EQ(typed_.size(), 3u);
  const TimedLine* freq = first_from(typed_[0]);
  ASSERT_NE(freq, nullptr);
  EXPECT_EQ(freq->text, "Error: no reply, frequency not set");
  EXPECT_LT(freq->at_us - typed_[0], 3000000u);
  const TimedLine* mode = first_from(typed_[1]);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text, "Error: no reply, mode not set");
  EXPECT_LT(mode->at_us - typed_[1], 3000000u);
  EXPECT_EQ(said_from(typed_[2]), std::vector<std::string>{"Error: No frequency read to step from"});
}

// The knob turned through four values 300 ms apart: only the last is said,
// within 0.7 s after the knob stopped.
TEST_P(LinesFamilyTest, AKnobTurnIsSaidOnceWhereItStopped) {
  const std::vector<uint64_t> steps = {7060000, 7060500, 7061000, 7061500};
  for (size_t i = 0; i < steps.size(); ++i)
    at(3s + 300ms * static_cast<int>(i), [this, f = steps[i]] { radio().set_frequency_hz(f); });
  const uint64_t stopped_us = 3900000;
  EXPECT_EQ(run_lines(8s), std::nullopt);
  const std::vector<std::string> lines = said_from(3000000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 12), "7.061.50 USB");
  const TimedLine* said = first_from(3000000);
  EXPECT_LE(said->at_us - stopped_us, 700000u);
}

// The end of piped input: the change the radio made is still said, and
// the exit status tells that a line failed.
TEST_P(LinesFamilyTest, AtTheEndOfTheInputTheChangeDueIsSaidAndAFailureIsTheStatus) {
  line_at(2s, "MODE=XX");
  at(4s, [this] { radio().set_frequency_hz(7030000); });
  at(4050ms, [this] { machine().line_input().close(); });
  EXPECT_EQ(run_lines(10s), 1);
  const std::vector<std::string> lines = said_from(4000000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 12), "7.030.00 USB");
}

// A macro's answer ends with its name, as the channel column shows it
// after F6, whatever the family reports of its VFO afterwards.
TEST_P(LinesFamilyTest, RunSaysTheMacrosNameInEveryFamily) {
  write_file("NET.TVX", "FREQ=7.040.00\n");
  line_at(2s, "run net");
  EXPECT_EQ(run_lines(6s), std::nullopt);
  EXPECT_EQ(said_from(2000000), std::vector<std::string>{"7.040.00 USB NET"});
}

// A line that only reads is answered from the reading the moment it is
// typed, even while an exchange waits on the line and the Morse of the
// status before sounds; a set typed among them still gets its answer.
TEST_P(LinesFamilyTest, ReadOnlyLinesAreAnsweredTheMomentTheyAreTyped) {
  station().settings.morse_feedback = 1;
  testing_support::SpeakerLog log;
  machine().speaker().set_output(&log);
  const char* const reads[] = {"status", "", "time", "status"};
  // Every 37 ms over more than a second: at every point of the poll's
  // exchanges.
  for (int i = 0; i < 40; ++i) line_at(2000ms + i * 37ms, reads[i % 4]);
  line_at(3600ms, "MODE=LSB");
  EXPECT_EQ(run_lines(6s), std::nullopt);
  machine().speaker().set_output(nullptr);
  ASSERT_EQ(typed_.size(), 41u);
  uint64_t longest = 0;
  for (size_t i = 0; i + 1 < typed_.size(); ++i) {
    const TimedLine* answer = first_from(typed_[i]);
    ASSERT_NE(answer, nullptr);
    EXPECT_NE(answer->text.find(i % 4 == 2 ? ":" : "14.250.00 USB"), std::string::npos) << answer->text;
    longest = std::max(longest, answer->at_us - typed_[i]);
  }
  EXPECT_EQ(longest, 0u) << "a line that reads waited for the exchange under way";
  EXPECT_FALSE(log.changes.empty());
  const std::vector<std::string> after_set = said_from(typed_.back());
  ASSERT_FALSE(after_set.empty());
  EXPECT_EQ(after_set.front(), "LSB");
}

INSTANTIATE_TEST_SUITE_P(Families, LinesFamilyTest,
                         ::testing::Values(Family{"Civ", "IC-271"}, Family{"Kenwood", "TS-440"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the settings

SettingsImage file_image(const std::string& bytes) {
  SettingsImage image{};
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kSettingsFileSize));
  for (size_t i = 0; i < image.size() && i < bytes.size(); ++i) image[i] = static_cast<uint8_t>(bytes[i]);
  return image;
}

TEST_F(LinesAnswersTest, MorseIdAndWwvAreSetSavedAndKeptOverARestart) {
  const std::vector<Answer> answers = {
      {"morse on", "Morse on", false},
      {"morse speed 30", "Morse speed 30", false},
      {"morse follow on", "Morse follow on", false},
      {"id on", "Station ID on", false},
      {"wwv on", "WWV report on", false},
      {"wwv off", "WWV report off", false},
      {"morse", "Morse on, speed 30, follow on", false},
      {"morse speed 9", "Error: Morse speed 10 to 40", false},
      {"id maybe", "Error: id on, off", false},
  };
  std::vector<std::string> answered;
  for (size_t i = 0; i < answers.size(); ++i) {
    line_at(2s + 1s * static_cast<int>(i), answers[i].line);
    answered.push_back(answers[i].answer);
  }
  EXPECT_EQ(run_lines(12s), std::nullopt);
  EXPECT_EQ(said_from(2000000), answered);
  // tovril.cfg: the record with the three flags, in its 74 bytes.
  SettingsRecord expected = station().settings;
  expected.morse_feedback = 1;
  expected.id_timer = 1;
  expected.wwv_report = 0;
  EXPECT_EQ(file_image(read_file(kSettingsFileName)), settings_to_image(expected));
  EXPECT_EQ(read_file(kMorseFileName), "SPEED=30\nFOLLOW=ON\n");
  // A station started afresh reads them back.
  Station again(machine());
  load_settings(again);
  EXPECT_EQ(again.settings.morse_feedback, 1);
  EXPECT_EQ(morse_setting(again).wpm, 30);
  EXPECT_TRUE(morse_setting(again).follow);
}

TEST_F(LinesAnswersTest, TheMorseFileKeepsTheDefaultsForWhatItDoesNotHold) {
  struct Case {
    const char* file;
    int wpm;
    bool follow;
  } cases[] = {
      {"", 20, false},
      {"SPEED=25\n", 25, false},
      {"SPEED=41\nFOLLOW=ON\n", 20, true},
      {"SPEED=x\nFOLLOW=MAYBE\n", 20, false},
      {"SPEED=12", 12, false},
      {"SPEED=1000000000000000000000000000000000\n", 20, false},
  };
  for (const Case& c : cases) {
    write_file(kMorseFileName, c.file);
    Station fresh(machine());
    EXPECT_EQ(morse_setting(fresh).wpm, c.wpm) << c.file;
    EXPECT_EQ(morse_setting(fresh).follow, c.follow) << c.file;
  }
}

// ---- the Morse

// With the feedback on, "status" is written at once and its Morse sounds
// while the poll goes on; a second one, typed while the first sounds, is
// answered at once too and its Morse takes the first one's place. (The
// Kenwood radio: its exchange takes less than 100 ms, the longest a line
// can wait for the exchange under way.)
TEST_F(LinesAnswersTest, TheMorseSoundsWhileTheLinesAndThePollGoOn) {
  use_radio("TS-440");
  station().settings.morse_feedback = 1;
  testing_support::SpeakerLog log;
  machine().speaker().set_output(&log);
  line_at(2s, "status");
  line_at(4s, "status");
  watch_polls(2s, 20s);
  EXPECT_EQ(run_lines(20s), std::nullopt);
  machine().speaker().set_output(nullptr);
  ASSERT_EQ(typed_.size(), 2u);
  for (uint64_t typed : typed_) {
    const TimedLine* status = first_from(typed);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text.substr(0, 13), "14.250.00 USB");
    EXPECT_LT(status->at_us - typed, 100000u);
  }
  std::vector<testing_support::SpeakerLog::Change> second;
  for (const auto& c : log.changes) {
    if (c.t_us >= typed_[1]) second.push_back(c);
  }
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(testing_support::morse_heard(second, 55, 1193182.0 / 1634),
            ".---- ....- .-.-.- ..--- ..... ----- .-.-.- ----- -----");
  int polls_meanwhile = 0;
  for (uint64_t e : poll_ends_) polls_meanwhile += e > second.front().t_us && e < second.back().t_us;
  EXPECT_GE(polls_meanwhile, 10) << "the poll went on while the Morse sounded";
}

// In the plain lines the identification sounds on its own timeline: its
// line comes, the poll and the lines go on while its Morse sounds, with
// its elements as exact as ever.
TEST_F(LinesAnswersTest, TheIdentificationSoundsWhileThePollAndTheLinesGoOn) {
  use_radio("TS-440");
  set_text(station().settings.callsign, "W1AW");
  station().settings.id_timer = 1;
  machine().dos().set_wall_clock(1797768000 - 2);  // 11:59:58
  testing_support::SpeakerLog log;
  machine().speaker().set_output(&log);
  line_at(3500ms, "status");
  watch_polls(1s, 8s);
  EXPECT_EQ(run_lines(8s), std::nullopt);
  machine().speaker().set_output(nullptr);
  ASSERT_FALSE(log.changes.empty());
  EXPECT_EQ(testing_support::morse_heard(log.changes, 55, 1193182.0 / 1634), ".-- .---- .- .--");
  const uint64_t first = log.changes.front().t_us, last = log.changes.back().t_us;
  ASSERT_LT(first, typed_[0]);
  ASSERT_GT(last, typed_[0]) << "the line came while the Morse sounded";
  const TimedLine* id = first_from(first - 1000000);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->text, "Station ID W1AW");
  const TimedLine* status = first_from(typed_[0]);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text.substr(0, 13), "14.250.00 USB");
  // The line waits for the end of the exchange under way at most (an IF
  // read), not for the Morse.
  EXPECT_LT(status->at_us - typed_[0], 200000u);
  int polls_meanwhile = 0;
  for (uint64_t e : poll_ends_) polls_meanwhile += e > first && e < last;
  EXPECT_GE(polls_meanwhile, 10) << "the poll went on while the Morse sounded";
}

// The end of the input is "quit": the end-of-work sign goes out first.
TEST_F(LinesAnswersTest, TheEndOfTheInputSendsTheEndOfWorkSign) {
  station().settings.morse_feedback = 1;
  testing_support::MorseListener listener;
  at(2s, [this] { machine().line_input().close(); });
  EXPECT_EQ(run_lines(6s), 0);
  EXPECT_EQ(listener.texts(), std::vector<std::string>{"*"});
}

TEST_F(LinesAnswersTest, FollowingTheRadioSendsEachNewFrequencyAndModeAtTheSpeedSet) {
  write_file(kMorseFileName, "SPEED=30\nFOLLOW=ON\n");
  testing_support::MorseListener listener;
  line_at(2s, "up");
  line_at(4s, "MODE=CW");
  at(6s, [this] { radio().set_frequency_hz(7030000); });
  EXPECT_EQ(run_lines(9s), std::nullopt);
  EXPECT_EQ(listener.texts(), (std::vector<std::string>{"14.250.10 USB", "14.250.10 CW", "7.030.00 CW"}));
  for (const testing_support::SentMorse& s : listener.sent) EXPECT_EQ(s.speed, 30);
}

}  // namespace
