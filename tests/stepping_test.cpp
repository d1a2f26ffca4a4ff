#include <gtest/gtest.h>

#include <cstring>

#include "command/radio_state.h"
#include "command/step_command.h"
#include "command/stepping.h"
#include "support/program_fixture.h"

namespace {

using testing_support::ProgramTest;

class SteppingTest : public ProgramTest {};

struct FrequencyStep {
  const char* name;
  const char* frequency_text;
  bool up;
  int amount;
  const char* command;
  uint16_t mhz, khz, hz;  // what the command leaves in RadioState
};

std::ostream& operator<<(std::ostream& os, const FrequencyStep& s) { return os << s.name; }

class FrequencyStepTest : public ProgramTest, public ::testing::WithParamInterface<FrequencyStep> {};

TEST_P(FrequencyStepTest, ExecutesTheNextFrequency) {
  const FrequencyStep& s = GetParam();
  char command[kStepCommandSize];
  ASSERT_TRUE(frequency_step_command(s.frequency_text, s.up, s.amount, command));
  EXPECT_STREQ(command, s.command);

  set_text(radio_state.freq_text, s.frequency_text);
  step_frequency(s.up, s.amount);
  EXPECT_EQ(radio_state.freq_mhz, s.mhz);
  EXPECT_EQ(radio_state.freq_khz, s.khz);
  EXPECT_EQ(radio_state.freq_hz, s.hz);
  EXPECT_EQ(radio_state.interactive, 0);  // a FREQ command like any other
  EXPECT_EQ(display_.bells, 0);
  EXPECT_EQ(output_.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FrequencyStepTest,
    ::testing::Values(
        FrequencyStep{"Up", "14.250.00", true, 1, "FREQ=14.250.10", 0x14, 0x250, 0x10},
        FrequencyStep{"UpIntoTheNextKilohertz", "14.250.90", true, 1, "FREQ=14.251. 0", 0x14, 0x251, 0x0},
        FrequencyStep{"DownIntoThePreviousMegahertz", "14.000.00", false, 1, "FREQ=13.999.90", 0x13, 0x999, 0x90},
        FrequencyStep{"PgDn", "14.250.00", false, 5, "FREQ=14.249.50", 0x14, 0x249, 0x50},
        FrequencyStep{"PgDnIntoThePreviousMegahertz", "14.000.00", false, 5, "FREQ=13.999.50", 0x13, 0x999, 0x50},
        FrequencyStep{"PgUpAbove100MHz", "144.250.0", true, 5, "FREQ=144.255.0", 0x144, 0x255, 0x0},
        FrequencyStep{"UpOnto100MHz", "99.999.90", true, 1, "FREQ=100.000.0", 0x100, 0x000, 0x0},
        FrequencyStep{"DownFrom100MHz", "100.000.0", false, 1, "FREQ=99.999. 0", 0x99, 0x999, 0x0},
        FrequencyStep{"LeadingBlank", " 7.050.00", true, 5, "FREQ=7.050.50", 0x7, 0x050, 0x50},
        FrequencyStep{"BelowOneMegahertz", "0.475.00", false, 1, "FREQ=0.474.90", 0x0, 0x474, 0x90}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing the radio can be told: one bell and no command.
TEST_F(SteppingTest, RefusedFrequencyStepsBeepAndSendNothing) {
  struct Case {
    const char* frequency_text;
    bool up;
    int amount;
  };
  const Case cases[] = {
      {"", true, 1},           // no poll yet
      {"         ", true, 1},  // the radio does not answer
      {"14.2A0.00", true, 1},  // a garbled reply
      {"0.000.00", false, 1},  // below 0.000.00
      {"0.000.10", false, 1},  // 0.000.00 itself, which FREQ refuses
      {"0.000.40", false, 5},
      {"999.999.9", true, 1},  // 1000 MHz
      {"999.997.0", true, 5},
  };
  int bells = 0;
  for (const Case& c : cases) {
    set_text(radio_state.freq_text, c.frequency_text);
    step_frequency(c.up, c.amount);
    EXPECT_EQ(display_.bells, ++bells) << '"' << c.frequency_text << '"';
    EXPECT_EQ(radio_state.interactive, 1) << '"' << c.frequency_text << '"';
  }
  EXPECT_EQ(radio_state.freq_mhz | radio_state.freq_khz | radio_state.freq_hz, 0);
}

TEST_F(SteppingTest, MemoryStepsStayWithinTheChannels) {
  struct Case {
    uint16_t channel;
    bool up;
    const char* command;
    uint16_t next;
  };
  const Case cases[] = {
      {0x12, true, "MEMO=13", 0x13},   {0x12, false, "MEMO=11", 0x11}, {0x09, true, "MEMO=10", 0x10},
      {0x99, true, "MEMO=99", 0x99},   {0x00, false, "MEMO=0", 0x00},  {0x100, true, "MEMO=100", 0x100},
      {0x100, false, "MEMO=99", 0x99}, {0x250, false, "MEMO=249", 0x249},
  };
  for (const Case& c : cases) {
    char command[kStepCommandSize];
    memory_step_command(c.channel, c.up, command);
    EXPECT_STREQ(command, c.command);
    radio_state.memory_channel = c.channel;
    radio_state.channel_hold = 0;
    step_memory(c.up);
    EXPECT_EQ(radio_state.memory_channel, c.next) << c.command;
    EXPECT_EQ(radio_state.channel_hold, 1) << c.command;
  }
  EXPECT_EQ(display_.bells, 0);
}

}  // namespace
