// The radio's port on the main screen when its device is missing at start
// or goes away while the display runs (a USB adapter pulled and plugged
// back): the status row says so, the clock goes on, the port is tried again
// once a second, and polling resumes when the device is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "control/control_port.h"
#include "core/main_loop.h"
#include "pc/uart.h"
#include "serial/serial.h"
#include "sim/sim_radio.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/pluggable_device.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::PluggableDevice;
using testing_support::ProgramTest;

class PortWatchTest : public ProgramTest {
 protected:
  PortWatchTest() { device.attach_to(machine().com(0)); }
  ~PortWatchTest() override {
    if (station().radio.port != nullptr) serial_close(station(), station().radio.port);
    station().radio.port = nullptr;
    machine().com(0).set_backend(nullptr);
  }
  void open_port() {
    station().radio.port =
        serial_open(station(), station().settings.port_address, station().settings.port_irq, station().settings.baud_divisor, station().settings.serial_options, 2048);
  }
  // Runs the main loop until `ms` of station time from now.
  void run_until(uint64_t ms) {
    machine().set_time_limit(machine().now_us() + ms * 1000);
    try {
      if (!started_) {
        started_ = true;
        run_main_loop(station());
      } else {
        resume_loop();
      }
    } catch (const pc::TimeLimitReached&) {
    }
  }
  // The loop itself keeps no state beyond the saved screen: running it
  // again continues the display.
  void resume_loop() { run_main_loop(station()); }
  std::string notice() const { return text_at(16, 23, 24); }
  std::string clock() const { return text_at(16, 47, 8); }

  PluggableDevice device{machine()};
  bool started_ = false;
};

TEST_F(PortWatchTest, PulledAdapterIsNoticedRetriedEverySecondAndComesBack) {
  device.radio().set_frequency_hz(14250000);
  open_port();
  ASSERT_NE(station().radio.port, nullptr);
  run_until(2000);
  EXPECT_STREQ(station().radio.freq_text, "14.250.00");
  EXPECT_EQ(notice().substr(0, 6), "IC-271");

  device.pull();
  int attempts = device.open_attempts;
  run_until(1000);
  EXPECT_EQ(notice(), "Radio port lost: ttyUSB0");
  EXPECT_STREQ(station().radio.freq_text, "         ") << "no digits from a radio that is not there";
  std::string before = clock();
  run_until(10000);
  EXPECT_EQ(notice(), "Radio port lost: ttyUSB0") << "said once, and it stays";
  EXPECT_NE(clock(), before) << "the clock goes on";
  int per_ten_seconds = device.open_attempts - attempts;
  EXPECT_GE(per_ten_seconds, 9);
  EXPECT_LE(per_ten_seconds, 12);
  EXPECT_EQ(display_.bells, 0);

  device.plug();
  run_until(2500);
  EXPECT_EQ(notice().substr(0, 6), "IC-271") << "the notice goes when the device is back";
  for (int column : {31, 36, 45, 46})
    EXPECT_EQ(text_at(16, column, 1), " ") << "no piece of it stays, column " << column;
  EXPECT_STREQ(station().radio.freq_text, "14.250.00") << "polling resumed";
}

// A client of the control port is told at once that the radio cannot be
// reached, and is answered again once it is back.
TEST_F(PortWatchTest, ControlPortGetsTimeOutAtOnceWhileThePortIsLost) {
  device.radio().set_frequency_hz(14250000);
  open_port();
  control::SessionId id = control::open_session(station());
  run_until(2000);
  control::receive(station(), id, "f\n");
  run_until(500);
  EXPECT_EQ(control::output(station(), id), "14250000\n");
  control::sent(station(), id, control::output(station(), id).size());
  device.pull();
  run_until(1000);
  control::receive(station(), id, "f\nm\n");
  run_until(300);
  EXPECT_EQ(control::output(station(), id), "RPRT -5\nRPRT -5\n") << "no wait for a poll that cannot come";
  control::sent(station(), id, control::output(station(), id).size());
  device.plug();
  run_until(2500);
  control::receive(station(), id, "f\n");
  run_until(1500);
  EXPECT_EQ(control::output(station(), id), "14250000\n");
  control::close_session(station(), id);
}

// Missing at start-up: "Can't open com_port" once, the reason on the
// status row, and the radio comes alive when it is plugged in later.
TEST_F(PortWatchTest, DeviceMissingAtStartComesAliveWhenPluggedIn) {
  device.plugged = false;
  device.radio().set_frequency_hz(7050000);
  machine().set_time_limit(60ULL * 1000000ULL);
  bool seen_report = false;
  std::string reason;
  machine().schedule_in(200000, [&] { seen_report = row_text(16).find("Can't open com_port") != std::string::npos; });
  machine().schedule_in(3000000, [&] { reason = notice(); });
  machine().schedule_in(5000000, [&] { device.plug(); });
  machine().schedule_in(8000000, [&] { machine().keyboard().push({27, 1}); });
  EXPECT_EQ(run_program({}), 0);
  EXPECT_TRUE(seen_report);
  EXPECT_EQ(reason, "ttyUSB0: not found      ");
  EXPECT_EQ(device.radio().heard().empty(), false) << "polled once it was plugged in";
  EXPECT_STREQ(station().radio.freq_text, " 7.050.00");
}

}  // namespace

namespace {

struct PulledCase {
  const char* model;
  uint16_t radio_code;
  uint64_t pulled_at_ms;  // after the run began
};
std::ostream& operator<<(std::ostream& os, const PulledCase& c) { return os << c.model << ' ' << c.pulled_at_ms; }

class PulledInBatchTest : public ProgramTest, public ::testing::WithParamInterface<PulledCase> {
 protected:
  PulledInBatchTest() : device(machine(), GetParam().radio_code) { device.attach_to(machine().com(0)); }
  ~PulledInBatchTest() override { machine().com(0).set_backend(nullptr); }
  PluggableDevice device;
};

// A batch run whose adapter is pulled while it runs ends with what the
// status row would say, on standard output too, in every family: not with
// a missing echo, nor with a radio that did not answer.
TEST_P(PulledInBatchTest, EndsSayingThePortWasLost) {
  const PulledCase& c = GetParam();
  machine().schedule_in(c.pulled_at_ms * 1000, [this] { device.pull(); });
  EXPECT_EQ(run_program({std::string("RADIO=") + c.model, "FREQ=14.250.00", "MODE=USB", "FREQ=7.050.00", "MODE=LSB"}),
            1);
  EXPECT_EQ(output_.text(), "ERROR! - Radio port lost: ttyUSB0\n");
}

INSTANTIATE_TEST_SUITE_P(Families, PulledInBatchTest,
                         ::testing::Values(PulledCase{"IC-271", 0x0020, 60}, PulledCase{"IC-271", 0x0020, 250},
                                           PulledCase{"TS-440", 0x0100, 60}, PulledCase{"TS-440", 0x0100, 250},
                                           PulledCase{"FT-757", 0x0204, 300}, PulledCase{"Paragon", 0x0302, 300}),
                         [](const auto& info) {
                           std::string name = info.param.model;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name + "_At" + std::to_string(info.param.pulled_at_ms) + "ms";
                         });

}  // namespace
