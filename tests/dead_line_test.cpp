// A command on a line that takes no byte (nothing at the port's address) is
// abandoned within the driver's bound, at most 2 s, at every line rate, with
// the message for such a line: "No echo from radio" on a CI-V bus, "No
// reply from radio" in the other families.
#include <gtest/gtest.h>

#include <cstring>

#include "state/settings.h"
#include "support/program_fixture.h"

namespace {

using testing_support::ProgramTest;

struct DeadLine {
  const char* model;
  uint16_t code;
  uint16_t options;
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const DeadLine& c) { return os << c.model << ' ' << c.options; }

class DeadLineTest : public ProgramTest, public ::testing::WithParamInterface<DeadLine> {};

TEST_P(DeadLineTest, AbandonedWithinTwoSecondsAtEveryRate) {
  const DeadLine& c = GetParam();
  // 53.8 bit/s (the slowest a serial port runs), 1200 and 4800 bit/s.
  for (uint16_t divisor : {0x085D, 96, 24}) {
    SettingsRecord s = builtin_settings();
    std::strcpy(s.radio_name, c.model);
    s.radio_code = c.code;
    s.port_address = 0xB010;  // no UART there
    s.baud_divisor = divisor;
    s.serial_options = c.options;
    SettingsImage image = settings_to_image(s);
    write_file("tovril.cfg", std::string(image.begin(), image.end()));
    output_.clear();
    uint64_t t0 = machine().now_us();
    EXPECT_EQ(run_program({"FREQ=14.250.00", "MODE=USB"}), 1) << divisor;
    EXPECT_LE(machine().now_us() - t0, 2000000u) << divisor;
    EXPECT_EQ(output_.text(), std::string("ERROR! - ") + c.message + "\n") << divisor;
  }
}

// With and without the receive queue (a hand-written option word).
INSTANTIATE_TEST_SUITE_P(Families, DeadLineTest,
                         ::testing::Values(DeadLine{"IC-271", 0x0020, 0x0331, "No echo from radio"},
                                           DeadLine{"IC-271", 0x0020, 0x0330, "No echo from radio"},
                                           DeadLine{"TS-440", 0x0100, 0x0731, "No reply from radio"},
                                           DeadLine{"FT-757", 0x0204, 0x0730, "No reply from radio"},
                                           DeadLine{"Paragon", 0x0302, 0x0330, "No reply from radio"}));

}  // namespace
