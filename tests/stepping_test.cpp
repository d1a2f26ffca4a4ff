#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "state/audience.h"
#include "command/interpreter.h"
#include "command/radio_commands.h"
#include "state/radio_state.h"
#include "command/step_command.h"
#include "command/stepping.h"
#include "state/settings.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "screen/keyboard.h"
#include "sim/sim_radio.h"
#include "support/program_fixture.h"
#include "ui/main_screen.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

// The built-in radio (an ICOM on COM1) answered by its simulated radio.
class SteppingTest : public ProgramTest {
 protected:
  SteppingTest() : radio_(sim::make_sim_radio(machine(), station().settings.radio_code)) {
    machine().com(0).set_backend(radio_.get());
    reopen_serial_port(station());
  }
  ~SteppingTest() override { machine().com(0).set_backend(nullptr); }

  std::unique_ptr<sim::SimRadio> radio_;
  AudienceScope main_screen_{station(), Audience::main_screen};  // the step keys belong to the main screen
};

struct FrequencyStep {
  const char* name;
  uint64_t from_hz;
  const char* frequency_text;  // as the poll shows from_hz
  bool up;
  int amount;
  const char* command;
  uint64_t to_hz;
};

std::ostream& operator<<(std::ostream& os, const FrequencyStep& s) { return os << s.name; }

class FrequencyStepTest : public SteppingTest, public ::testing::WithParamInterface<FrequencyStep> {};

TEST_P(FrequencyStepTest, RetunesTheRadioFromThePolledFrequency) {
  const FrequencyStep& s = GetParam();
  // The step is the frequency of the FREQ command the key stands for.
  std::optional<Frequency> to = frequency_step(Frequency(static_cast<uint32_t>(s.from_hz)), s.up, s.amount);
  ASSERT_TRUE(to.has_value());
  Parsed<Frequency> command = parse_frequency(s.command + std::strlen("FREQ="));
  ASSERT_TRUE(command);
  EXPECT_EQ(*to, command.value);

  radio_->set_frequency_hz(s.from_hz);
  poll_radio_status(station());
  ASSERT_STREQ(station().radio.freq_text, s.frequency_text);
  step_frequency(station(), s.up, s.amount);
  EXPECT_EQ(radio_->frequency_hz(), s.to_hz);
  EXPECT_EQ(display_.bells, 0);
  EXPECT_EQ(output_.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FrequencyStepTest,
    ::testing::Values(
        FrequencyStep{"Up", 14250000, "14.250.00", true, 1, "FREQ=14.250.10", 14250100},
        FrequencyStep{"UpIntoTheNextKilohertz", 14250900, "14.250.90", true, 1, "FREQ=14.251. 0", 14251000},
        FrequencyStep{"DownIntoThePreviousMegahertz", 14000000, "14.000.00", false, 1, "FREQ=13.999.90", 13999900},
        FrequencyStep{"PgDn", 14250000, "14.250.00", false, 5, "FREQ=14.249.50", 14249500},
        FrequencyStep{"PgDnIntoThePreviousMegahertz", 14000000, "14.000.00", false, 5, "FREQ=13.999.50", 13999500},
        FrequencyStep{"PgUpAbove100MHz", 144250000, "144.250.0", true, 5, "FREQ=144.255.0", 144255000},
        // The text shows one digit after the kHz from 100 MHz on; the step
        // counts from the value read, hundreds of hertz and all.
        FrequencyStep{"UpAbove100MHzKeepsTheHundreds", 144250500, "144.250.5", true, 1, "FREQ=144.251.50", 144251500},
        FrequencyStep{"PgDnAbove100MHzKeepsTheTens", 144250050, "144.250.5", false, 5, "FREQ=144.245.05", 144245050},
        FrequencyStep{"UpOnto100MHz", 99999900, "99.999.90", true, 1, "FREQ=100.000.0", 100000000},
        FrequencyStep{"DownFrom100MHz", 100000000, "100.000.0", false, 1, "FREQ=99.999. 0", 99999000},
        FrequencyStep{"LeadingBlank", 7050000, " 7.050.00", true, 5, "FREQ=7.050.50", 7050500},
        FrequencyStep{"BelowOneMegahertz", 475000, " 0.475.00", false, 1, "FREQ=0.474.90", 474900}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing the radio can be told: one bell and no command.
TEST_F(SteppingTest, RefusedFrequencyStepsBeepAndSendNothing) {
  struct Case {
    const char* shown;  // the frequency text of such a reading
    uint32_t hz;        // the Reading's value: 0 where the radio did not say
    bool up;
    int amount;
  };
  const Case cases[] = {
      {"", 0, true, 1},           // no poll yet
      {"         ", 0, true, 1},  // the radio does not answer
      {"14.2A0.00", 0, true, 1},  // a garbled reply: no decimal digits
      {"0.000.00", 0, false, 1},  // below 0.000.00
      {"0.000.10", 100, false, 1},  // 0.000.00 itself, which FREQ refuses
      {"0.000.40", 400, false, 5},
      {"999.999.9", 999999900, true, 1},  // 1000 MHz
      {"999.997.0", 999997000, true, 5},
      // A Kenwood reply is shown as it comes: signs or points in its digit
      // places are no decimal digits, no frequency to step.
      {"14.-50.00", 0, false, 1},
      {"14.250.-5", 0, true, 1},
      {"1.5000.00", 0, true, 1},
  };
  int bells = 0;
  radio_->clear_heard();
  for (const Case& c : cases) {
    set_text(station().radio.freq_text, c.shown);
    station().radio.reading.frequency = Frequency(c.hz);
    step_frequency(station(), c.up, c.amount);
    EXPECT_EQ(display_.bells, ++bells) << '"' << c.shown << '"';
  }
  EXPECT_TRUE(radio_->heard().empty());
}

TEST_F(SteppingTest, MemoryStepsStayWithinTheChannels) {
  struct Case {
    uint16_t channel;
    bool up;
    const char* command;
  };
  // clang-format off
  const Case cases[] = {
      {0x12, true, "MEMO=13"},   {0x12, false, "MEMO=11"},  {0x09, true, "MEMO=10"},
      {0x99, true, "MEMO=99"},   {0x00, false, "MEMO=0"},   {0x100, true, "MEMO=100"},
      {0x100, false, "MEMO=99"}, {0x250, false, "MEMO=249"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Parsed<uint16_t> command = parse_memory_channel(c.command + std::strlen("MEMO="));
    ASSERT_TRUE(command) << c.command;
    EXPECT_EQ(memory_step(station(), c.channel, c.up), command.value) << c.command;
  }
}

TEST_F(SteppingTest, MemoryStepSelectsTheNextChannelAndHoldsItsText) {
  radio_->memory(13).used = true;
  radio_->memory(13).hz = 145500000;
  station().radio.memory_channel = 0x12;
  step_memory(station(), true);
  EXPECT_TRUE(radio_->memory_mode());
  EXPECT_EQ(radio_->channel(), 13);
  EXPECT_EQ(station().radio.memory_channel, 0x13);
  EXPECT_STREQ(station().radio.channel_text, "MEMO 13 ");
  EXPECT_EQ(station().radio.channel_hold, 1);
}

}  // namespace

namespace {

// Each step counts from the newest frequency the program knows: the one it
// last sent, until a poll has read the radio since.
TEST_F(SteppingTest, StepsBeforeTheNextPollCountFromTheFrequencySent) {
  poll_radio_status(station());
  step_frequency(station(), true, 1);
  step_frequency(station(), true, 1);
  EXPECT_EQ(radio_->frequency_hz(), 14250200u);
  radio_->set_frequency_hz(7050000);  // the knob
  poll_radio_status(station());
  step_frequency(station(), false, 5);
  EXPECT_EQ(radio_->frequency_hz(), 7049500u);
}

// Step keys waiting while a frame is on the wire add up: ten Up presses
// (100 Hz each below 100 MHz) tune 1 kHz in one frame, and a PgDn among
// them takes five steps off.
TEST_F(SteppingTest, WaitingStepKeysGoInOneFrame) {
  struct Case {
    std::vector<uint8_t> scans;
    uint64_t to_hz;
  };
  constexpr uint8_t kUp = key::kUp - 128, kPgDn = key::kPgDn - 128;
  const Case cases[] = {{std::vector<uint8_t>(10, kUp), 14251000}, {{kUp, kUp, kPgDn, kUp}, 14249800}};
  for (const Case& c : cases) {
    radio_->set_frequency_hz(14250000);
    run_loop(std::chrono::milliseconds(1000));
    radio_->clear_heard();
    for (uint8_t scan : c.scans) press(scan);
    run_loop(std::chrono::milliseconds(1000));
    EXPECT_EQ(radio_->frequency_hz(), c.to_hz);
    const std::vector<uint8_t>& heard = radio_->heard();
    int frames = 0;
    for (size_t i = 0; i + 4 < heard.size(); ++i)
      frames += heard[i] == 0xFE && heard[i + 1] == 0xFE && heard[i + 4] == 0x05;
    EXPECT_EQ(frames, 1);
  }
}

}  // namespace

namespace {

// What a command sent is the newest the program knows: the texts show it
// (for the display, the next step and the clients' gets) until the next
// poll reads the radio back.
TEST_F(SteppingTest, TheTextsShowWhatACommandSentUntilThePoll) {
  struct Case {
    const char* command;
    const char* freq_text;
    const char* mode_text;
  };
  const Case cases[] = {
      {"FREQ=7.050.00", " 7.050.00", nullptr}, {"FREQ=144.250.10", "144.250.1", nullptr},
      {"FREQ=21.305.5", "21.305.05", nullptr}, {"MODE=CW", nullptr, "CW  "},
      {"MODE=usb", nullptr, "USB "},
  };
  for (const Case& c : cases) {
    command(c.command);
    if (c.freq_text != nullptr) {
      EXPECT_STREQ(station().radio.freq_text, c.freq_text) << c.command;
    }
    if (c.mode_text != nullptr) {
      EXPECT_STREQ(station().radio.mode_text, c.mode_text) << c.command;
    }
  }
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "21.305.05");
  EXPECT_STREQ(station().radio.mode_text, "USB ");
}

}  // namespace
