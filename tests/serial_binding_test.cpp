/*
 * Checks how environment variables choose what stands behind each COM port of a station: a
 * simulated radio, a host serial device or nothing. Each test builds the bindings with a lookup
 * over a fixed map in place of the real environment, then inspects the backends by their dynamic
 * type. The later tests go on through the command layer, so that opening a port and changing the
 * radio model act on those same bindings.
 */
#include <gtest/gtest.h>

#include "state/audience.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "host/serial/serial_binding.h"
#include "host/serial/serial_device.h"
#include "pc/uart.h"
#include "serial/serial.h"
#include "sim/civ_sim.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

class SerialBindingTest : public ProgramTest {
 protected:
  static host::SerialBindings::Lookup env(std::map<std::string, std::string> vars) {
    // The map is captured by value, so the lookup stays valid after env returns. An absent name
    // gives nullopt, which is distinct from a variable set to an empty string.
    return [vars](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST_F(SerialBindingTest, EachPortAsTheEnvironmentSays) {
  write_file("tovril.cfg", std::string(74, '\0'));  // a configured station: no sim by default
  host::SerialBindings b(station(),
                         env({{"TOVRIL_COM2", "sim"}, {"TOVRIL_COM3", "none"}, {"TOVRIL_COM4", "/dev/ttyUSB0"}}));
  // Backends count from 0, so backend(0) is COM1, the one port the map leaves out.
  auto* com1 = dynamic_cast<host::SerialDevice*>(b.backend(0));
  ASSERT_NE(com1, nullptr);
  EXPECT_EQ(com1->path(), "/dev/ttyS0");
  EXPECT_NE(dynamic_cast<host::SimLine*>(b.backend(1)), nullptr);
  EXPECT_EQ(b.backend(2), nullptr);
  EXPECT_EQ(machine().com(2).backend(), nullptr);
  EXPECT_EQ(dynamic_cast<host::SerialDevice*>(b.backend(3))->path(), "/dev/ttyUSB0");
  EXPECT_EQ(machine().com(3).backend(), b.backend(3));
}

TEST_F(SerialBindingTest, UnsetPortsUseTheirSerialDevices) {
  host::SerialBindings b(station(), env({}));
  // A null backend would pass this cast check too, so the next line rules that out.
  EXPECT_EQ(dynamic_cast<host::SimLine*>(b.backend(0)), nullptr);
  EXPECT_NE(b.backend(0), nullptr);
}

TEST_F(SerialBindingTest, SimLineFollowsTheSelectedModelAtEachOpen) {
  host::SerialBindings b(station(), env({{"TOVRIL_COM1", "sim"}}));
  auto* line = dynamic_cast<host::SimLine*>(b.backend(0));
  ASSERT_NE(line, nullptr);
  station().radio.port = nullptr;
  command("PORT=COM1");
  AudienceScope batch(station(), Audience::batch);
  EXPECT_EQ(command("FREQ=14.250.00"), std::nullopt) << output_.text();
  EXPECT_EQ(dynamic_cast<sim::CivSim*>(line->radio())->address(), 0x20);
  EXPECT_EQ(dynamic_cast<sim::SimRadio*>(line->radio())->frequency_hz(), 14250000u);
  command("RADIO=IC-735");
  // Fetched again because the radio behind the line changes with the model, here from address 0x20
  // to 0x04.
  auto* civ = dynamic_cast<sim::CivSim*>(line->radio());
  ASSERT_NE(civ, nullptr);
  EXPECT_EQ(civ->address(), 0x04);
  EXPECT_TRUE(civ->four_byte_freq());
  EXPECT_EQ(command("FREQ=7.050.00"), std::nullopt) << output_.text();
  // The last group of the text counts tens of hertz: 7.050.00 is 7,050,000 Hz.
  EXPECT_EQ(civ->frequency_hz(), 7050000u);
  // Closed while the bindings that own the line still exist.
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
}

TEST_F(SerialBindingTest, PortThatCannotBeOpenedIsReported) {
  // Index 1 is COM2.
  station().settings.com_irq[1] = 9;      // the driver serves lines 1 to 7
  AudienceScope batch(station(), Audience::batch);  // printed, so the test can read it
  EXPECT_EQ(command("PORT=COM2"), 1);
  EXPECT_EQ(station().radio.port, nullptr);
  EXPECT_EQ(output_.text(), "ERROR! - Can't open com_port\n");
}

}  // namespace
