// Which device is COM1: the host's binding of each port named where the
// operator looks, on the first status rows after start, in the serial port
// window and by --status -v.
#include <gtest/gtest.h>

#include <string>

#include "host/serial/serial_binding.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/pty.h"
#include "support/run_binary.h"
#include "ui/main_screen.h"
#include "ui/setup_windows.h"
#include "setup_fixture.h"
#include "state/station.h"

namespace {

using namespace setup_testing;

class PortDeviceTest : public SetupFixture {
 protected:
  PortDeviceTest() {
    machine().com(0).set_binding(
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 (ttyUSB0)", "ttyUSB0"});
    machine().com(1).set_binding({"a simulated radio (sim)", "simulated radio"});
  }
  // Columns 23 to 46 of the status row: model, mode and channel, or a notice.
  std::string status_items() { return text_at(16, 23, 24); }
};

TEST_F(PortDeviceTest, FirstStatusRowsNameTheDeviceForAboutThreeSeconds) {
  set_text(station().radio.mode_text, "USB ");
  set_text(station().radio.channel_text, " VFO-A  ");
  update_status(station());
  EXPECT_EQ(status_items(), "COM1: ttyUSB0           ");
  machine().wait_us(2500000);
  update_status(station());
  EXPECT_EQ(status_items(), "COM1: ttyUSB0           ");
  machine().wait_us(700000);
  update_status(station());
  EXPECT_EQ(status_items(), "IC-271   USB   VFO-A    ");
}

TEST_F(PortDeviceTest, SerialPortWindowNamesTheHighlightedPortsDeviceBelowIt) {
  setup_active(station()) = 1;
  steps({[&] {
           EXPECT_EQ(text_at(23, 2, 78),
                     "COM1: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 (ttyUSB0)");
           press(scan::kDown);
         },
         [&] {
           EXPECT_EQ(text_at(23, 1, 40), " COM2: a simulated radio (sim)          ");
           press(scan::kDown);
         },
         [&] {
           // The host bound nothing to COM3 in this test: the row stays empty.
           EXPECT_EQ(text_at(23, 2, 78), std::string(78, ' '));
           press(scan::kUp);
           type("\r200\r\r");
         },
         [&] {
           // An address with no UART behind it.
           EXPECT_EQ(text_at(23, 2, 30), "COM2: no serial port at 200h  ");
           press(scan::kUp);
           type("\x1b");
         }});
  serial_port_window(station());
  expect_blank(23, 2, 23, 79);
}

class PortDeviceBinary : public ::testing::Test {
 protected:
  PortDeviceBinary() {
    dir_ = std::filesystem::temp_directory_path() / ("tovril-port-device-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~PortDeviceBinary() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PortDeviceBinary, VerboseStatusNamesThePortsDeviceFirst) {
  auto r = testing_support::run_tovril({"FREQ=14.250.00", "--status", "-v"}, dir_, {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "COM1: a simulated radio (sim)\n14.250.00 USB\n");
  // A device that does not answer: still named, then the error.
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  r = testing_support::run_tovril({"--verbose", "--status"}, dir_, {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "COM1: " + pty.slave() + "\nERROR! - No reply from radio\n");
}

TEST(PortBinding, NamesWhatTheVariableSays) {
  EXPECT_EQ(host::binding_of("sim").name, "a simulated radio (sim)");
  EXPECT_EQ(host::binding_of("none").short_name, "nothing");
  EXPECT_EQ(host::binding_of("/dev/no-such-device").name, "/dev/no-such-device");
  EXPECT_EQ(host::binding_of("/dev/no-such-device").short_name, "no-such-device");
  // A link is named with the kernel's name for the device it leads to.
  std::filesystem::path link = std::filesystem::temp_directory_path() / ("tovril-by-id-" + std::to_string(::getpid()));
  std::filesystem::remove(link);
  std::filesystem::create_symlink("/dev/null", link);
  EXPECT_EQ(host::binding_of(link.string()).name, link.string() + " (null)");
  EXPECT_EQ(host::binding_of(link.string()).short_name, "null");
  std::filesystem::remove(link);
}

}  // namespace
