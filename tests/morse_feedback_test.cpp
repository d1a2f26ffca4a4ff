// The Morse feedback: with its flag set in tovril.cfg every event of the
// table announces itself at speed 20 as its action begins; with the flag off,
// and for the keys the table leaves out, nothing sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pc/uart.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "sim/sim_radio.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/program_fixture.h"
#include "support/speaker_log.h"
#include "timekeeping/morse.h"
#include "state/station.h"

namespace {

using testing_support::morse_heard;
using testing_support::SpeakerLog;

// The PC timer's input clock divided by the divisor 1634, about 730.2 Hz.
constexpr double kToneHz = 1193182.0 / 1634;
constexpr int kDotMs = 55;
// Between two keys the operator waits this long after the speaker fell
// silent, so that each announcement stands apart.
constexpr uint64_t kPauseUs = 2000000;

// The expected texts are in the notation of morse_heard: a space between letters and a slash
// between words.
const char* const kHelp = ".... . .-.. .--.";
const char* const kEndOfWork = "...-.-";
// The two points of the frequency are sent as well, each as .-.-.-.
const char* const kFrequency = ".---- ....- .-.-.- ..--- ..... ----- .-.-.- ----- -----";  // 14.250.00
const char* const kUsb = "..- ... -...";

pc::Keystroke ext(KeyCode k) { return {0, static_cast<uint8_t>(k - 128)}; }
pc::Keystroke ch(char c) { return {static_cast<uint8_t>(c), 0}; }

class MorseFeedbackTest : public testing_support::ProgramTest {
 protected:
  MorseFeedbackTest() : radio_(sim::make_sim_radio(machine(), 0x0020)) {
    machine().com(0).set_backend(radio_.get());
    machine().speaker().set_output(&log_);
  }
  ~MorseFeedbackTest() override {
    machine().speaker().set_output(nullptr);
    machine().com(0).set_backend(nullptr);
  }

  // Starts from the built-in settings, so the flag is the one difference between the runs with and
  // without feedback. It goes through the settings file, from which the program takes it at its
  // start.
  void write_settings(bool feedback) {
    SettingsRecord s = builtin_settings();
    s.morse_feedback = feedback ? 1 : 0;
    SettingsImage image = settings_to_image(s);
    // Built from a pair of iterators, so zero bytes in the image do not end the string early.
    write_file(kSettingsFileName, std::string(image.begin(), image.end()));
  }

  // Runs the program and presses `keys` one after the other, each once the
  // one before has been taken and the speaker has been silent a while.
  int run_keys(std::vector<pc::Keystroke> keys) {
    auto left = std::make_shared<std::vector<pc::Keystroke>>(std::move(keys));
    // The function holds a pointer to itself so that it can schedule itself again. That is a cycle
    // which would keep it and the key list alive for good; emptying it after the run breaks the
    // cycle.
    auto press = std::make_shared<std::function<void()>>();
    *press = [this, left, press] {
      // The time of the latest change of the tone, or 0 if nothing has sounded, in which case only
      // the machine's time counts.
      uint64_t last = log_.changes.empty() ? 0 : log_.changes.back().t_us;
      // A silent speaker alone is not enough, because it is also silent between dots. With the
      // last change at 3.0 s, the next key comes at 5.0 s or later.
      bool quiet = machine().speaker().tone_hz() == 0 && machine().now_us() >= last + kPauseUs;
      // The keyboard must be empty too: a key without an announcement leaves no trace in the log,
      // and keys would pile up behind it.
      if (!left->empty() && quiet && machine().keyboard().empty()) {
        machine().keyboard().push(left->front());
        left->erase(left->begin());
      }
      // Looks again every 100 ms of machine time and stops after the last key, which must
      // therefore be one that ends the program.
      if (!left->empty()) machine().schedule_in(100000, *press);
    };
    machine().schedule_in(kPauseUs, *press);
    int status = run_program({});
    *press = nullptr;
    return status;
  }

  // What was sent, one entry per announcement.
  std::vector<std::string> announcements() const {
    std::vector<std::string> out;
    std::vector<SpeakerLog::Change> part;
    for (const SpeakerLog::Change& c : log_.changes) {
      // Splits at gaps of more than 1 s. Gaps inside an announcement are a few dots of 55 ms, a
      // standard word gap of seven being 385 ms, while run_keys leaves at least 2 s between two
      // keys' announcements.
      if (!part.empty() && c.t_us - part.back().t_us > kPauseUs / 2) {
        out.push_back(morse_heard(part, kDotMs, kToneHz));
        part.clear();
      }
      part.push_back(c);
    }
    // No gap follows the last announcement, so the loop has not stored it yet.
    if (!part.empty()) out.push_back(morse_heard(part, kDotMs, kToneHz));
    return out;
  }

  std::unique_ptr<sim::SimRadio> radio_;
  SpeakerLog log_;
};

struct FeedbackCase {
  const char* name;
  std::vector<pc::Keystroke> keys;  // the program is left with the last one
  // One text per announcement in the order sent; a key that stays silent adds no entry.
  std::vector<std::string> sent;
  friend std::ostream& operator<<(std::ostream& os, const FeedbackCase& c) { return os << c.name; }
};

class MorseFeedbackEventTest : public MorseFeedbackTest, public ::testing::WithParamInterface<FeedbackCase> {};

TEST_P(MorseFeedbackEventTest, SendsTheTableTextAtSpeed20) {
  write_settings(true);
  EXPECT_EQ(run_keys(GetParam().keys), 0);
  EXPECT_EQ(announcements(), GetParam().sent);
}

TEST_P(MorseFeedbackEventTest, SendsNothingWithTheFlagOff) {
  write_settings(false);
  EXPECT_EQ(run_keys(GetParam().keys), 0);
  // Stricter than comparing announcements: the speaker must not have changed even once during the
  // same keys.
  EXPECT_TRUE(log_.changes.empty());
}

// Where a row ends with two of these, the first closes a window, menu or field without a sound and
// the second leaves the program with the end-of-work sign.
const pc::Keystroke kEsc = ch('\x1B');

// The simulated radio starts on 14.250.00 in USB, which is what F2 and F3 announce. Enter without
// a change then sends the same text a second time.
INSTANTIATE_TEST_SUITE_P(
    Table, MorseFeedbackEventTest,
    // clang-format off
    ::testing::Values(
        FeedbackCase{"EscLeaving", {kEsc}, {kEndOfWork}},
        FeedbackCase{"AltXLeaving", {ext(key::kAltX)}, {kEndOfWork}},
        FeedbackCase{"F1Help", {ext(key::kF1), kEsc, kEsc}, {kHelp, kEndOfWork}},
        FeedbackCase{"F2FrequencyThenEnterWithNothingTypedSendsTheField",
                     {ext(key::kF2), ch('\r'), kEsc},
                     {kFrequency, kFrequency, kEndOfWork}},
        FeedbackCase{"F2EachAcceptedCharacterButNotARefusedOne",
                     {ext(key::kF2), ch('7'), ch('x'), ch('.'), kEsc, kEsc},
                     {kFrequency, "--...", ".-.-.-", kEndOfWork}},
        FeedbackCase{"F3ModeThenEnterSendsTheChosenMode", {ext(key::kF3), ch('\r'), kEsc}, {kUsb, kUsb, kEndOfWork}},
        FeedbackCase{"F3ModeThenEscSendsNothingMore", {ext(key::kF3), kEsc, kEsc}, {kUsb, kEndOfWork}},
        FeedbackCase{"F4VfoAThenVfoB",
                     {ext(key::kF4), ext(key::kF4), kEsc},
                     {"...- ..-. --- / .-", "...- ..-. --- / -...", kEndOfWork}},
        FeedbackCase{"F5MemoOutsideMemoryOperation", {ext(key::kF5), kEsc, kEsc}, {"-- . -- ---", kEndOfWork}},
        FeedbackCase{"F6Macro", {ext(key::kF6), kEsc}, {"-- .- -.-. .-. ---", kEndOfWork}},
        FeedbackCase{"F7ScanAndF7AgainEndsItSilently", {ext(key::kF7), ext(key::kF7), kEsc}, {"... -.-. .- -.", kEndOfWork}},
        FeedbackCase{"F8Setup", {ext(key::kF8), kEsc, kEsc}, {"... . - ..- .--.", kEndOfWork}},
        FeedbackCase{"StepKeysAndTheShellEscapeAreSilent",
                     {ext(key::kUp), ext(key::kDown), ext(key::kPgUp), ext(key::kPgDn), ext(key::kAltZ), kEsc},
                     {kEndOfWork}}),
    [](const auto& info) { return std::string(info.param.name); });

// The announcement starts before its action, and the action goes on while
// it sounds: the station is never held up by its Morse.
TEST_F(MorseFeedbackTest, EachAnnouncementStartsBeforeItsActionAndSoundsOnWhileItRuns) {
  write_settings(true);
  // At each edge of the announcements: has the action begun?
  std::vector<std::string> seen;
  log_.on_change = [&] {
    const std::vector<uint8_t>& heard = radio_->heard();
    const std::vector<uint8_t> vfo_a = {0xFE, 0xFE, 0x20, 0xE0, 0x07, 0x00, 0xFD};
    bool vfo_sent = std::search(heard.begin(), heard.end(), vfo_a.begin(), vfo_a.end()) != heard.end();
    bool help = text_at(4, 2, 8) == " F1 Help";
    seen.push_back(std::string(vfo_sent ? "vfo sent" : "vfo not sent") + (help ? ", help" : ", main screen"));
  };
  EXPECT_EQ(run_keys({ext(key::kF4), ext(key::kF1), kEsc, kEsc}), 0);
  ASSERT_EQ(announcements(), (std::vector<std::string>{"...- ..-. --- / .-", kHelp, kEndOfWork}));
  // VFO A has 13 elements, HELP 13, the end-of-work sign 6: two edges each.
  ASSERT_EQ(seen.size(), 64u);
  EXPECT_EQ(seen[0], "vfo not sent, main screen") << "F4 starts its announcement first";
  EXPECT_EQ(seen[25], "vfo sent, main screen") << "F4 sent VFO=A while its announcement sounded";
  EXPECT_EQ(seen[26], "vfo sent, main screen") << "F1 starts its announcement first";
  EXPECT_EQ(seen[51], "vfo sent, help") << "the help screen is up while HELP sounds";
  EXPECT_EQ(station().radio.vfo_letter, 'A');
}

TEST_F(MorseFeedbackTest, TheSetupWindowsFieldsAreSilent) {
  write_settings(true);
  // F8, the callsign window, Enter to edit, W1, Enter; out of the window,
  // the menu and the program.
  EXPECT_EQ(run_keys({ext(key::kF8), ch('\r'), ch('\r'), ch('W'), ch('1'), ch('\r'), kEsc, kEsc, kEsc}), 0);
  EXPECT_STREQ(station().settings.callsign, "W1") << "the keys reached the callsign field";
  EXPECT_EQ(announcements(), (std::vector<std::string>{"... . - ..- .--.", kEndOfWork}));
}

TEST_F(MorseFeedbackTest, TheFieldEditorIsSilentWhileTheSetupMenuIsOpen) {
  write_settings(true);
  load_settings(station());
  ASSERT_EQ(station().settings.morse_feedback, 1);
  char buffer[8] = "";
  type("AB\r");
  setup_active(station()) = 1;
  edit_field(station(), buffer, 6, is_letter, 5, 5);
  EXPECT_STREQ(buffer, "AB");
  EXPECT_TRUE(log_.changes.empty());
  setup_active(station()) = 0;
  type("\r");
  edit_field(station(), buffer, 6, is_letter, 5, 5);
  finish_morse(station());
  EXPECT_EQ(morse_heard(log_.changes, kDotMs, kToneHz), ".- -...") << "outside the menu Enter sends the field";
}

}  // namespace
