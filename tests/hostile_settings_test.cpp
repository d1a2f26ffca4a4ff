// Settings files a program did not write (a wrong port address, a
// handshake nobody answers, an impossible line speed): a batch run still
// ends, soon, with a truthful status, and a signal still ends the program.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "pc/machine.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"
#include "state/settings.h"
#include "support/bounded.h"
#include "support/program_fixture.h"

namespace {

using testing_support::ProgramTest;
using testing_support::run_bounded;

// A batch run that needs more station time than this is stuck.
constexpr uint64_t kStationLimitUs = 10ULL * 1000000ULL;
constexpr int kWallLimitMs = 20000;
constexpr int kStuck = 99;

struct HostileCase {
  const char* name;
  uint16_t port_address;
  uint16_t options;
  uint16_t divisor;
  bool radio_on_line;  // an IC-271 on COM1, else nothing connected
  int status;          // of `FREQ=14.250.00`
};
std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.name; }

class HostileSettingsTest : public ProgramTest, public ::testing::WithParamInterface<HostileCase> {
 protected:
  void write_settings(const HostileCase& c) {
    SettingsRecord s = builtin_settings();
    s.port_address = c.port_address;
    s.serial_options = c.options;
    s.baud_divisor = c.divisor;
    SettingsImage image = settings_to_image(s);
    write_file(kSettingsFileName, std::string(image.begin(), image.end()));
  }
};

TEST_P(HostileSettingsTest, BatchRunEndsSoonWithATruthfulStatus) {
  const HostileCase& c = GetParam();
  write_settings(c);
  std::unique_ptr<sim::SimRadio> radio;
  if (c.radio_on_line) {
    radio = sim::make_sim_radio(machine(), 0x0020);
    machine().com(0).set_backend(radio.get());
  }
  std::optional<int> status = run_bounded(
      [&] {
        int s = run_program({"FREQ=14.250.00"});
        return machine().now_us() > kStationLimitUs ? kStuck : s;
      },
      kWallLimitMs);
  machine().com(0).set_backend(nullptr);
  ASSERT_TRUE(status.has_value()) << "still running (a spin or a hang)";
  EXPECT_EQ(*status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsTest,
                         // clang-format off
    ::testing::Values(
        // The handler's identification read is the line control register.
        HostileCase{"HandlerAtMisalignedAddress", 0x03F9, 0x0B31, 96, true, 1},
        // The line status read is another register: THRE never shows.
        HostileCase{"LineStatusIsAnotherRegister", 0x03FA, 0x0331, 96, true, 1},
        HostileCase{"NoDeviceAtTheAddress", 0x001B, 0x0331, 96, true, 1},
        // Polled, at the interrupt controller's ports: the "line" always
        // has a byte, and no time passes while it is read.
        HostileCase{"PolledAtTheInterruptController", 0x0020, 0x0300, 96, true, 1},
        // Wait for CTS with nothing connected.
        HostileCase{"CtsNeverComes", 0x03F8, 0x0371, 96, false, 1},
        HostileCase{"DsrNeverComes", 0x03F8, 0x03B1, 96, false, 1},
        // Refused at start-up for the model's 96: the FREQ goes through.
        HostileCase{"DivisorFFFF", 0x03F8, 0x0331, 0xFFFF, true, 0},
        HostileCase{"DivisorZero", 0x03F8, 0x0331, 0, true, 0}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

class LineSpeedTest : public ProgramTest {};

TEST_F(LineSpeedTest, ImpossibleDivisorIsRefusedWithALineOnStandardError) {
  SettingsRecord s = builtin_settings();
  s.baud_divisor = 0xFFFF;
  SettingsImage image = settings_to_image(s);
  write_file(kSettingsFileName, std::string(image.begin(), image.end()));
  auto radio = sim::make_sim_radio(machine(), 0x0020);
  machine().com(0).set_backend(radio.get());
  EXPECT_EQ(run_program({"FREQ=14.250.00"}), 0) << output_.text();
  machine().com(0).set_backend(nullptr);
  EXPECT_EQ(errors_.text(),
            "tovril: baud divisor FFFFh in tovril.cfg is outside what the serial port can run; using 96 (1200 bit/s)\n");
  EXPECT_EQ(radio->frequency_hz(), 14250000u);
  EXPECT_LT(machine().now_us(), 1000000u);
}
// clang-format on

// A signal noted by the host ends the program at the next port access, also
// inside a loop that never waits.
class SignalAtPortTest : public ProgramTest {};

TEST_F(SignalAtPortTest, PortAccessEndsTheProgramWhenASignalIsPending) {
  int handlers = 0;
  machine().dos().at_exit([&] { ++handlers; });
  machine().note_signal(SIGTERM);
  try {
    machine().inb(0x3FD);
    FAIL() << "the port access went on";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 128 + SIGTERM);
  }
  EXPECT_EQ(handlers, 1);
  machine().note_signal(SIGHUP);
  EXPECT_THROW(machine().outb(0x3F8, 0x41), pc::ProgramExit);
}

}  // namespace
