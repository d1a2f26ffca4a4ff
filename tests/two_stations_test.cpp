// Two stations in one process, each on a machine of its own with a radio of
// another family on its COM1, driven in turns: what one is sent, what it
// reads, what it is set to and how long it waits are its own. No station or
// machine is current while they run, so that anything still reaching for
// one stops the test here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/interpreter.h"
#include "core/startup.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "sim/sim_radio.h"
#include "state/catalogue.h"
#include "state/station.h"
#include "support/program_fixture.h"

namespace {

using testing_support::CapturedOutput;

// One machine on a virtual clock, its station, and a simulated radio of
// `model` on the machine's COM1, the port opened by RADIO= as a first
// command opens it.
struct Rig {
  explicit Rig(const char* model) {
    machine.dos().set_output(&output);
    machine.dos().set_error_output(&output);
    machine.dos().set_wall_clock(1797768000);
    radio = sim::make_sim_radio(machine, static_cast<uint16_t>(find_model_named(model)->code));
    machine.com(0).set_backend(radio.get());
    execute_command(station, std::string("RADIO=") + model);
    radio->clear_heard();
  }
  ~Rig() {
    if (station.radio.port != nullptr) serial_close(station, station.radio.port);
    station.radio.port = nullptr;
    machine.com(0).set_backend(nullptr);
  }

  pc::Machine machine{std::make_unique<pc::VirtualClock>()};
  Station station{machine};
  CapturedOutput output;
  std::unique_ptr<sim::SimRadio> radio;
};

// The CI-V frames on a line: each FE FE, the radio's address, the
// controller's, a command and its data, then FD.
std::vector<std::vector<uint8_t>> civ_frames(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<uint8_t>> frames(1);
  for (uint8_t b : bytes) {
    frames.back().push_back(b);
    if (b == 0xFD) frames.emplace_back();
  }
  frames.pop_back();
  return frames;
}

// While the two run no machine is current: whatever still reaches for a
// process-wide one ends the test instead of passing on another station's.
struct NobodyCurrent {
  NobodyCurrent() {
    install_program_hooks();
    pc::set_machine(nullptr);
  }
};

class TwoStationsTest : public ::testing::Test {
 protected:
  NobodyCurrent current_;
  Rig a{"IC-271"};
  Rig b{"TS-440"};
};

TEST_F(TwoStationsTest, EachStationSendsReadsAndKeepsOnlyItsOwn) {
  execute_command(a.station, "FREQ=14.250.00");
  execute_command(b.station, "FREQ=7.050.00");
  execute_command(a.station, "MODE=CW");
  execute_command(b.station, "MODE=LSB");
  poll_radio_status(a.station);
  poll_radio_status(b.station);
  execute_command(a.station, "CALLSIGN=W1AW");
  poll_radio_status(a.station);
  poll_radio_status(b.station);

  EXPECT_EQ(a.radio->frequency_hz(), 14250000u);
  EXPECT_EQ(a.radio->mode(), sim::Mode::cw);
  EXPECT_EQ(b.radio->frequency_hz(), 7050000u);
  EXPECT_EQ(b.radio->mode(), sim::Mode::lsb);

  EXPECT_EQ(a.station.radio.reading.frequency.hz(), 14250000u);
  EXPECT_EQ(a.station.radio.reading.mode, ReportedMode::cw);
  EXPECT_EQ(b.station.radio.reading.frequency.hz(), 7050000u);
  EXPECT_EQ(b.station.radio.reading.mode, ReportedMode::lsb);
  EXPECT_STREQ(a.station.radio.freq_text, "14.250.00");
  EXPECT_STRNE(b.station.radio.freq_text, a.station.radio.freq_text);

  EXPECT_STREQ(a.station.settings.callsign, "W1AW");
  EXPECT_STREQ(b.station.settings.callsign, builtin_settings().callsign);

  // The IC-271 heard CI-V frames to its own address and nothing else; the
  // TS-440 heard Kenwood commands, each text ended by ';', and no CI-V.
  std::vector<std::vector<uint8_t>> frames = civ_frames(a.radio->heard());
  ASSERT_FALSE(frames.empty());
  size_t civ_bytes = 0;
  for (const std::vector<uint8_t>& f : frames) {
    ASSERT_GE(f.size(), 6u);
    EXPECT_EQ(f[0], 0xFE);
    EXPECT_EQ(f[1], 0xFE);
    EXPECT_EQ(f[2], 0x20);  // the IC-271's address
    civ_bytes += f.size();
  }
  EXPECT_EQ(civ_bytes, a.radio->heard().size());
  const std::vector<uint8_t>& kenwood = b.radio->heard();
  ASSERT_FALSE(kenwood.empty());
  EXPECT_EQ(kenwood.back(), ';');
  for (uint8_t c : kenwood) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ';') << int(c);
}

TEST_F(TwoStationsTest, WaitingOnOneStationsClockLeavesTheOthersAlone) {
  const uint64_t b_before = b.machine.now_us();
  const uint64_t a_before = a.machine.now_us();
  execute_command(a.station, "FREQ=21.300.00");
  poll_radio_status(a.station);
  a.machine.wait_us(5000000);
  EXPECT_GE(a.machine.now_us(), a_before + 5000000);
  EXPECT_EQ(b.machine.now_us(), b_before);

  // B's own exchanges take B's time; A's clock stays where A left it.
  const uint64_t a_after = a.machine.now_us();
  execute_command(b.station, "FREQ=3.560.00");
  poll_radio_status(b.station);
  EXPECT_GT(b.machine.now_us(), b_before);
  EXPECT_EQ(a.machine.now_us(), a_after);
  EXPECT_EQ(b.station.radio.reading.frequency.hz(), 3560000u);
  EXPECT_EQ(a.station.radio.reading.frequency.hz(), 21300000u);
}

}  // namespace
