// --list-ports against a folder laid out as /dev, /sys and /proc are, with
// a pty standing in for a USB serial adapter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "host/serial/port_list.h"
#include "support/pty.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

class PortListTest : public ::testing::Test {
 protected:
  PortListTest() {
    root = fs::temp_directory_path() / ("tovril-ports-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "dev/serial/by-id");
    fs::create_directories(root / "sys/class/tty");
    places.dev = (root / "dev").string();
    places.sys = (root / "sys").string();
    places.proc = (root / "proc").string();
    places.lock_dirs = {(root / "lock").string()};
  }
  ~PortListTest() override { fs::remove_all(root); }

  // A serial port in sysfs: type 0 when no UART answered there.
  void uart(const std::string& name, const std::string& type) {
    fs::create_directories(root / "sys/class/tty" / name);
    std::ofstream(root / "sys/class/tty" / name / "type") << type << "\n";
    std::ofstream(root / "dev" / name);  // a plain file: never opened
  }
  // A process of the folder's /proc, named `name`, with its open file 3
  // a link whose text is `target` (as the kernel writes it, in that
  // process's own view of the file system).
  void process(const std::string& pid, const std::string& name, const std::string& target) {
    fs::create_directories(root / "proc" / pid / "fd");
    std::ofstream(root / "proc" / pid / "comm") << name << "\n";
    fs::create_symlink(target, root / "proc" / pid / "fd" / "3");
  }
  std::vector<host::PortInfo> ports(std::map<std::string, std::string> vars = {}) {
    return host::find_ports(places, [vars](const std::string& n) -> std::optional<std::string> {
      auto it = vars.find(n);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    });
  }

  fs::path root;
  host::PortPlaces places;
};

TEST_F(PortListTest, NothingThereIsSaidSo) {
  EXPECT_TRUE(ports().empty());
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  EXPECT_EQ(host::print_port_list(out, places), 0);
  std::fclose(out);
  EXPECT_EQ(std::string(text, size).rfind("No serial devices found", 0), 0u);
  std::free(text);
}

TEST_F(PortListTest, AdapterByItsStableNameWithItsHolder) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  fs::create_symlink(pty.slave(), root / "dev/ttyUSB0");
  fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-Test_Serial_A1-if00-port0");
  uart("ttyS0", "4");  // a 16550A answered
  uart("ttyS1", "0");  // nothing there
  std::string by_id = (root / "dev/serial/by-id/usb-Test_Serial_A1-if00-port0").string();
  std::string ttys0 = (root / "dev/ttyS0").string();

  std::vector<host::PortInfo> found = ports();
  ASSERT_EQ(found.size(), 2u);
  // ttyS0 is COM1 by default; the adapter gets the next COMn.
  EXPECT_EQ(host::port_line(found[0]), "TOVRIL_COM1=" + ttys0 + "  ttyS0  free  (COM1 now)");
  EXPECT_EQ(found[1].name, by_id);
  EXPECT_EQ(found[1].com, 2);
  EXPECT_FALSE(found[1].bound);
  EXPECT_EQ(found[1].holder, "");

  // Held open by a program, then named in TOVRIL_COM1.
  process("812", "minicom", pty.slave());
  found = ports({{"TOVRIL_COM1", (root / "dev/ttyUSB0").string()}});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].com, 1);
  EXPECT_TRUE(found[1].bound);
  EXPECT_EQ(found[1].holder, "minicom (pid 812)");
  EXPECT_EQ(host::port_line(found[1]).rfind("TOVRIL_COM1=" + by_id + "  ttyUSB0  in use by ", 0), 0u)
      << host::port_line(found[1]);
  EXPECT_EQ(found[0].com, 2) << "ttyS0 is no longer COM1";
}

// An open file holds the device when it is that very file (its device and
// inode numbers), whatever name it was opened by; a file of the same name
// text elsewhere, or another one, does not.
TEST_F(PortListTest, TheHolderIsWhoeverHasTheSameFileOpen) {
  testing_support::Pty pty, other;
  ASSERT_TRUE(pty.ok() && other.ok());
  fs::create_symlink(pty.slave(), root / "dev/ttyUSB0");
  fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-Test_Serial_A1-if00-port0");
  std::ofstream(root / "plain");
  struct Case {
    const char* what;
    std::string target;
    const char* holder;
  };
  const std::string slave = pty.slave();
  const Case cases[] = {
      {"its own name", slave, "logger (pid 77)"},
      {"opened by another name", (root / "dev/ttyUSB0").string(), "logger (pid 77)"},
      {"opened by its stable name", (root / "dev/serial/by-id/usb-Test_Serial_A1-if00-port0").string(),
       "logger (pid 77)"},
      {"a name spelt otherwise", "/dev//pts/" + slave.substr(slave.rfind('/') + 1), "logger (pid 77)"},
      {"another pty", other.slave(), ""},
      {"a plain file", (root / "plain").string(), ""},
      {"a file that is gone", (root / "gone").string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "proc");
    process("77", "logger", c.target);
    std::vector<host::PortInfo> found = ports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].holder, c.holder);
    EXPECT_EQ(host::device_holder((root / "dev/ttyUSB0").string(), places), c.holder);
    EXPECT_EQ(host::device_holder(slave, places, 77), "") << "the process asked to be left out";
  }
}

// On this host's own /proc: this process, holding a pty of its own, is
// found, and is left out when asked; no other process can hold that pty.
TEST(DeviceHolderTest, FindsThisProcessInTheHostsProc) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  EXPECT_EQ(host::device_holder(pty.slave()), "");
  int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  std::string holder = host::device_holder(pty.slave());
  std::string left_out = host::device_holder(pty.slave(), {}, ::getpid());
  ::close(fd);
  EXPECT_NE(holder.find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos) << holder;
  EXPECT_EQ(left_out, "");
}

TEST_F(PortListTest, LockFileOfARunningProgramCountsAsHeld) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  fs::create_symlink(pty.slave(), root / "dev/ttyACM0");
  fs::create_directories(root / "lock");
  fs::create_directories(root / "proc/4711");
  std::ofstream(root / "lock/LCK..ttyACM0") << "      4711\n";
  std::vector<host::PortInfo> found = ports();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].holder.find("lock file"), std::string::npos) << found[0].holder;
}

TEST(PortListBinary, RunsOnThisHost) {
  auto r = testing_support::run_tovril({"--list-ports"}, fs::temp_directory_path());
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.output.empty());
}

}  // namespace
