#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "host/operator/tell_operator.h"
#include "host/serial/port_list.h"
#include "host/serial/serial_device.h"
#include "support/program_fixture.h"
#include "support/pty.h"
#include "support/run_binary.h"

namespace {

using testing_support::ProgramTest;
using testing_support::Pty;
using testing_support::PtyBus;
using testing_support::run_tovril;
using Bytes = std::vector<uint8_t>;

struct WireCase {
  const char* name;
  std::vector<std::string> args;
  Bytes frame;
};
std::ostream& operator<<(std::ostream& os, const WireCase& c) { return os << c.name; }

class PtyWireTest : public ProgramTest, public ::testing::WithParamInterface<WireCase> {};

// The built program against a pty: the bytes on the wire and the line
// settings, with the test echoing like a CI-V bus.
TEST_P(PtyWireTest, FrameOnTheWireAt1200EightNOne) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::BinaryResult r;
  Bytes heard;
  {
    PtyBus bus(pty.master(), true);
    r = run_tovril(GetParam().args, dir(), {{"TOVRIL_COM1", pty.slave()}});
    heard = bus.heard();
    EXPECT_EQ(bus.speed_at_first_byte(), static_cast<uint32_t>(B1200));
    unsigned cflag = bus.cflag_at_first_byte();
    EXPECT_EQ(cflag & CSIZE, static_cast<unsigned>(CS8));
    EXPECT_EQ(cflag & (PARENB | CSTOPB), 0u);
  }
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(heard, GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(Binary, PtyWireTest,
                         ::testing::Values(WireCase{"Ic271",
                                                    {"--no-verify", "FREQ=14.250.00"},
                                                    {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD}},
                                           WireCase{"Ic735",
                                                    {"--no-verify", "RADIO=IC-735", "FREQ=7.050.00"},
                                                    {0xFE, 0xFE, 0x04, 0xE0, 0x05, 0x00, 0x00, 0x05, 0x07, 0xFD}}),
                         [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// With --ptt the kernel drops DTR and RTS at the device's last close
// (HUPCL): a transmitter keyed on one of them is unkeyed even when the
// program is killed. Without it the device's own setting stands.
struct HangUpCase {
  const char* name;
  std::vector<std::string> options;
  bool hang_up;
};
std::ostream& operator<<(std::ostream& os, const HangUpCase& c) { return os << c.name; }

class PtyHangUpTest : public ProgramTest, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(PtyHangUpTest, OnCloseWhereTheTransmitterIsKeyed) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  termios t{};
  ASSERT_EQ(tcgetattr(pty.master(), &t), 0);
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ASSERT_EQ(tcsetattr(pty.master(), TCSANOW, &t), 0);
  std::vector<std::string> args = GetParam().options;
  args.insert(args.end(), {"--no-verify", "FREQ=14.250.00"});
  testing_support::BinaryResult r;
  unsigned cflag = 0;
  {
    PtyBus bus(pty.master(), true);
    r = run_tovril(args, dir(), {{"TOVRIL_COM1", pty.slave()}});
    cflag = bus.cflag_at_first_byte();
  }
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ((cflag & HUPCL) != 0, GetParam().hang_up);
}

INSTANTIATE_TEST_SUITE_P(Binary, PtyHangUpTest,
                         ::testing::Values(HangUpCase{"PttOnRts", {"--ptt=rts"}, true},
                                           HangUpCase{"PttOnDtr", {"--ptt=dtr"}, true},
                                           HangUpCase{"NoPtt", {}, false}),
                         [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

// How many times the device at `path` is opened while `run` runs. Closes
// are watched too: inotify folds an event into the one before it when the
// two are the same, so two opens in a row would count as one.
int opens_of(const std::string& path, const std::function<void()>& run) {
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE) < 0) return -1;
  run();
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      opens += (event->mask & IN_OPEN) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  return opens;
}

// A run opens the radio's device once, at the line it then talks on: a
// first RADIO= opens it at that model's line, and start-up leaves the port
// to it. The bytes on the wire are those of every run.
struct OpenCase {
  const char* name;
  std::vector<std::string> args;
  uint32_t speed;
  size_t frame_bytes;
};
std::ostream& operator<<(std::ostream& os, const OpenCase& c) { return os << c.name; }

class DeviceOpensTest : public ProgramTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DeviceOpensTest, OncePerRunAtTheLineOfTheRun) {
  const OpenCase& c = GetParam();
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PtyBus bus(pty.master(), true);
  testing_support::BinaryResult r;
  int opens = opens_of(pty.slave(), [&] { r = run_tovril(c.args, dir(), {{"TOVRIL_COM1", pty.slave()}}); });
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(bus.speed_at_first_byte(), c.speed);
  EXPECT_EQ(bus.heard().size(), c.frame_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Binary, DeviceOpensTest,
    ::testing::Values(OpenCase{"SettingsLine", {"--no-verify", "FREQ=14.250.00"}, B1200, 11},
                      OpenCase{"CivModel", {"--no-verify", "RADIO=IC-735", "FREQ=7.050.00"}, B1200, 10},
                      OpenCase{"KenwoodModel", {"--no-verify", "RADIO=TS-440", "MODE=USB"}, B4800, 4},
                      OpenCase{"ModelInAnyCase", {"--no-verify", "radio=ft-757", "VFO=A"}, B4800, 5}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

class PtyBinaryTest : public ProgramTest {};

TEST_F(PtyBinaryTest, SilentLineEndsWithNoEchoAndStatusOne) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PtyBus bus(pty.master(), false);
  auto r = run_tovril({"FREQ=14.250.00", "MODE=USB"}, dir(), {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "ERROR! - No echo from radio\n");
  EXPECT_EQ(bus.heard().size(), 11u);  // gave up at the first frame
}

TEST_F(PtyBinaryTest, SimulatedRadioAndNothingAtAll) {
  auto r = run_tovril({"FREQ=14.250.00", "MODE=USB"}, dir(), {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  r = run_tovril({"FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", "none"}});
  EXPECT_EQ(r.status, 1);
}

// A device the host cannot open is no port, whatever the family: the batch
// run says so and fails, with the host's reason on standard error.
struct UnopenableCase {
  const char* name;
  const char* radio;
  const char* device;  // made in the test's folder: "missing", "file", "dir", "held"
};
std::ostream& operator<<(std::ostream& os, const UnopenableCase& c) { return os << c.name; }

class UnopenableDeviceTest : public ProgramTest, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenableDeviceTest, BatchRunEndsWithCantOpenComPort) {
  const UnopenableCase& c = GetParam();
  std::filesystem::path device = dir() / c.device;
  std::string kind = c.device;
  Pty pty;
  std::unique_ptr<host::SerialDevice> holder;
  if (kind == "file") write_file(c.device, "x");
  if (kind == "dir") std::filesystem::create_directory(device);
  if (kind == "held") {
    ASSERT_TRUE(pty.ok());
    device = pty.slave();
    holder = std::make_unique<host::SerialDevice>(station(), pty.slave(), "COM1");
    holder->set_lines(true, true);
    ASSERT_TRUE(holder->is_open());
  }
  auto r = run_tovril({std::string("RADIO=") + c.radio, "FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", device.string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR! - Can't open com_port\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("No echo"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Binary, UnopenableDeviceTest,
                         ::testing::Values(UnopenableCase{"MissingCiv", "IC-735", "missing"},
                                           UnopenableCase{"MissingKenwood", "TS-440", "missing"},
                                           UnopenableCase{"FileYaesu", "FT-757", "file"},
                                           UnopenableCase{"DirectoryTenTec", "Paragon", "dir"},
                                           UnopenableCase{"HeldKenwood", "TS-440", "held"}),
                         [](const ::testing::TestParamInfo<UnopenableCase>& info) {
                           return std::string(info.param.name);
                         });

// A program that claimed the device as serial programs do (a flock, its
// exclusive use, or both): this test holds the pty's slave open as that
// program would. Whatever the run and however the device is named, nothing
// goes on the line, and standard error names the holder.
enum class Claim { flock, exclusive, both };

struct HeldCase {
  const char* name;
  std::vector<std::string> args;
  bool by_link;  // named by a link to the device, as /dev/serial/by-id names it
  Claim claim;
};
std::ostream& operator<<(std::ostream& os, const HeldCase& c) { return os << c.name; }

class HeldByAnotherProgramTest : public ProgramTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldByAnotherProgramTest, RefusedWithTheHolderNamed) {
  const HeldCase& c = GetParam();
  Pty pty;
  ASSERT_TRUE(pty.ok());
  int held = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  if (c.claim != Claim::exclusive) {
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  }
  if (c.claim != Claim::flock) {
    ASSERT_EQ(ioctl(held, TIOCEXCL), 0);
  }
  std::filesystem::path device = pty.slave();
  if (c.by_link) {
    device = dir() / "usb-Test_Serial_A1-if00-port0";
    std::filesystem::create_symlink(pty.slave(), device);
  }
  int out = ::open((dir() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = ::open((dir() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = testing_support::start_tovril(c.args, dir(), {{"TOVRIL_COM1", device.string()}}, out, err);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  ::close(out);
  ::close(err);
  ::close(held);
  EXPECT_EQ(testing_support::exit_status(ws), 1);
  EXPECT_EQ(read_file("out"), "ERROR! - Can't open com_port\n");
  std::string comm = read_file("/proc/self/comm");
  comm.erase(comm.find_last_not_of('\n') + 1);
  std::string errors = read_file("err");
  EXPECT_NE(errors.find("in use by " + comm + " (pid " + std::to_string(::getpid()) + ")"), std::string::npos)
      << errors;
  int waiting = -1;
  EXPECT_EQ(ioctl(pty.master(), FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0) << "bytes went onto a line another program drives";
}

INSTANTIATE_TEST_SUITE_P(
    Binary, HeldByAnotherProgramTest,
    ::testing::Values(HeldCase{"CivFrequency", {"RADIO=IC-735", "FREQ=7.050.00"}, false, Claim::flock},
                      HeldCase{"KenwoodMode", {"RADIO=TS-440", "MODE=USB"}, false, Claim::exclusive},
                      HeldCase{"YaesuStatus", {"RADIO=FT-757", "--status"}, false, Claim::both},
                      HeldCase{"TenTecByItsStableName", {"RADIO=Paragon", "MEMO=5"}, true, Claim::flock}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The host device directly: exclusive use, and a device that goes away.
class SerialDeviceTest : public ProgramTest {};

TEST_F(SerialDeviceTest, SecondUserIsRefused) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  host::SerialDevice first(station(), pty.slave(), "COM1");
  host::SerialDevice second(station(), pty.slave(), "COM2");
  first.set_lines(true, true);
  ASSERT_TRUE(first.is_open()) << first.problem();
  second.set_lines(true, true);
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(second.problem(), "in use by another program");
  // A program started from the shell escape or EXEC must not keep the line
  // (and its lock) open after the driver has let go of it.
  EXPECT_NE(fcntl(first.fd(), F_GETFD) & FD_CLOEXEC, 0);
  first.set_lines(false, false);  // the driver's close lets go
  second.set_lines(true, true);
  EXPECT_TRUE(second.is_open()) << second.problem();
}

// Another program's claim on the device is seen at the cost of a few
// system calls: the processes' open files are looked through only to name
// the holder of a device found claimed, never for a free one.
struct ClaimCase {
  const char* name;
  const char* lock_pid;  // a lock file naming "parent", "self" or "ended"; nullptr: none
  bool flock;            // another open of the device holds its flock
  bool exclusive;        // another open set its exclusive use
  const char* problem;   // "" when it opens; "parent" stands for the parent's name
};
std::ostream& operator<<(std::ostream& os, const ClaimCase& c) { return os << c.name; }

class DeviceClaimTest : public ProgramTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(DeviceClaimTest, SeenWithoutLookingThroughTheProcessesUnlessClaimed) {
  const ClaimCase& c = GetParam();
  Pty pty;
  ASSERT_TRUE(pty.ok());
  host::PortPlaces places;
  places.lock_dirs = {(dir() / "lock").string()};
  std::filesystem::create_directories(places.lock_dirs[0]);
  const std::string parent = std::to_string(::getppid());
  if (c.lock_pid != nullptr) {
    std::string pid = std::string(c.lock_pid) == "parent" ? parent
                      : std::string(c.lock_pid) == "self" ? std::to_string(::getpid())
                                                          : "999999999";
    std::filesystem::path lock = std::filesystem::path(places.lock_dirs[0]) /
                                 ("LCK.." + std::filesystem::path(pty.slave()).filename().string());
    write_file(lock.string(), std::string(10 - pid.size(), ' ') + pid + "\n");
  }
  int other = -1;
  if (c.flock || c.exclusive) {
    other = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    if (c.flock) {
      ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    }
    if (c.exclusive) {
      ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    }
  }
  host::SerialDevice device(station(), pty.slave(), "COM1", places);
  unsigned long walks = host::holder_walks();
  device.set_lines(true, true);
  std::string expected = c.problem;
  if (expected == "parent") {
    std::string comm = read_file("/proc/" + parent + "/comm");
    comm.erase(comm.find_last_not_of('\n') + 1);
    expected = "in use by " + comm + " (pid " + parent + "), lock file";
  }
  EXPECT_EQ(device.is_open(), expected.empty());
  EXPECT_EQ(device.problem(), expected);
  EXPECT_EQ(host::holder_walks() - walks, expected.empty() ? 0u : 1u);
  if (other >= 0) ::close(other);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, DeviceClaimTest,
    ::testing::Values(ClaimCase{"Free", nullptr, false, false, ""},
                      ClaimCase{"LockFileOfARunningProgram", "parent", false, false, "parent"},
                      ClaimCase{"LockFileOfAProgramThatEnded", "ended", false, false, ""},
                      ClaimCase{"LockFileOfThisProgram", "self", false, false, ""},
                      // The other open is this process's own: nobody else to name.
                      ClaimCase{"Flock", nullptr, true, false, "in use by another program"},
                      ClaimCase{"ExclusiveUse", nullptr, false, true, "in use by another program"},
                      ClaimCase{"FlockAndExclusiveUse", nullptr, true, true, "in use by another program"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

TEST_F(SerialDeviceTest, VanishedDeviceIsNothingAndIsTriedAgainAtTheNextOpen) {
  auto link = dir() / "ttyUSB0";
  Pty gone;
  ASSERT_TRUE(gone.ok());
  std::filesystem::create_symlink(gone.slave(), link);
  host::SerialDevice device(station(), link.string(), "COM1");
  device.set_lines(true, true);
  ASSERT_TRUE(device.is_open()) << device.problem();
  gone.close_master();  // the cable is pulled
  device.on_ready();
  EXPECT_FALSE(device.is_open());
  EXPECT_EQ(device.fd(), -1);
  device.transmit(0x41);  // into the void, no crash

  Pty back;  // plugged in again, under the same name
  ASSERT_TRUE(back.ok());
  std::filesystem::remove(link);
  std::filesystem::create_symlink(back.slave(), link);
  device.set_lines(false, false);
  device.set_lines(true, true);
  ASSERT_TRUE(device.is_open()) << device.problem();
  device.transmit(0x42);
  uint8_t b = 0;
  EXPECT_EQ(::read(back.master(), &b, 1), 1);
  EXPECT_EQ(b, 0x42);
}

// What the operator reads on standard error. A device that does not open
// leaves no port ("Can't open com_port"): its line says why and no more.
// Only a device that went away while open leaves a port that nothing
// answers on.
class OperatorLines final : public pc::OutputSink {
 public:
  OperatorLines() { host::set_operator_output(this); }
  ~OperatorLines() override { host::set_operator_output(nullptr); }
  void write(std::string_view text) override { text_.append(text); }
  std::string take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
};

TEST_F(SerialDeviceTest, OperatorIsToldWhyAndOnlyALostDeviceHasNothingAnsweringOnIt) {
  OperatorLines told;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const std::string missing = (dir() / "ttyUSB9").string();
  const std::string file = (dir() / "plain").string();
  write_file("plain", "x");
  host::SerialDevice holder(station(), pty.slave(), "COM2");
  holder.set_lines(true, true);
  ASSERT_TRUE(holder.is_open());
  const struct {
    std::string path;
    std::string line;
  } refused[] = {
      {missing, "tovril: COM1 (" + missing + "): No such file or directory\n"},
      {pty.slave(), "tovril: COM1 (" + pty.slave() + "): in use by another program\n"},
      {file, "tovril: COM1 (" + file + "): not a serial device\n"},
  };
  for (const auto& c : refused) {
    host::SerialDevice device(station(), c.path, "COM1");
    device.set_lines(true, true);
    EXPECT_FALSE(device.is_open());
    EXPECT_EQ(told.take(), c.line);
  }

  auto link = dir() / "ttyUSB0";
  Pty gone;
  ASSERT_TRUE(gone.ok());
  std::filesystem::create_symlink(gone.slave(), link);
  host::SerialDevice device(station(), link.string(), "COM1");
  device.set_lines(true, true);
  ASSERT_TRUE(device.is_open());
  gone.close_master();
  device.on_ready();
  std::string lost = told.take();
  EXPECT_EQ(lost.rfind("tovril: COM1 (" + link.string() + "): ", 0), 0u) << lost;
  EXPECT_NE(lost.find("; nothing answers on this port\n"), std::string::npos) << lost;
  std::filesystem::remove(link);
  device.set_lines(false, false);
  device.set_lines(true, true);
  EXPECT_EQ(told.take(), "tovril: COM1 (" + link.string() + "): No such file or directory\n")
      << "the next open finds no device: no port";
}

}  // namespace

namespace {

using testing_support::ProgramTest;
using testing_support::Pty;

bool readable(int fd, int at_least) {
  for (int i = 0; i < 200; ++i) {
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) == 0 && waiting >= at_least) return true;
    usleep(5000);
  }
  return false;
}

// A device on a pty at 4800 bit/s, its lines up.
class SerialDeviceFaultTest : public ProgramTest {
 protected:
  host::SerialDevice& open_device() {
    device_ = std::make_unique<host::SerialDevice>(station(), pty.slave(), "COM1");
    device_->set_format(pc::LineFormat{4800, 8, 'N', 2});
    device_->set_lines(true, true);
    return *device_;
  }
  Pty pty;

 private:
  std::unique_ptr<host::SerialDevice> device_;
};

// A burst of more than one read's worth: after a full read the raw line is
// momentarily empty, and that read of 0 is "nothing now", not a lost device.
TEST_F(SerialDeviceFaultTest, BurstFromTheRadioKeepsThePortOpen) {
  ASSERT_TRUE(pty.ok());
  host::SerialDevice& device = open_device();
  ASSERT_TRUE(device.is_open()) << device.problem();
  std::vector<uint8_t> burst(1024, 0x55);
  ASSERT_EQ(::write(pty.master(), burst.data(), burst.size()), 1024);
  ASSERT_TRUE(readable(device.fd(), 1024));
  device.on_ready();
  EXPECT_TRUE(device.is_open()) << device.problem();
  // And the line still works both ways.
  device.transmit(0x42);
  uint8_t b = 0;
  EXPECT_EQ(::read(pty.master(), &b, 1), 1);
  EXPECT_EQ(b, 0x42);
}

// The far end stops reading: the device's output fills. A byte then waits a
// few character times at most, and the bytes after it do not wait at all.
TEST_F(SerialDeviceFaultTest, FarEndThatDoesNotReadCostsNoMoreThanAFewCharacters) {
  ASSERT_TRUE(pty.ok());
  host::SerialDevice& device = open_device();
  ASSERT_TRUE(device.is_open()) << device.problem();
  std::vector<uint8_t> fill(4096, 0x41);
  while (::write(device.fd(), fill.data(), fill.size()) > 0) {
  }
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) device.transmit(0x41);
  auto took = std::chrono::steady_clock::now() - start;
  // Before, each byte waited 200 ms: 4 s for these 20.
  EXPECT_LT(took, std::chrono::milliseconds(500));
  EXPECT_TRUE(device.is_open());
}

// The device goes away: the line says so (for the status row) and comes
// back when the driver opens the port again on the same path.
TEST_F(SerialDeviceFaultTest, LostDeviceIsReportedUntilItOpensAgain) {
  auto link = dir() / "ttyUSB0";
  Pty gone;
  ASSERT_TRUE(gone.ok());
  std::filesystem::create_symlink(gone.slave(), link);
  host::SerialDevice device(station(), link.string(), "COM1");
  device.set_lines(true, true);
  ASSERT_TRUE(device.line_status().working);
  gone.close_master();
  device.on_ready();
  pc::LineStatus lost = device.line_status();
  EXPECT_FALSE(lost.working);
  EXPECT_TRUE(lost.lost);
  EXPECT_EQ(lost.device, link.string());
  EXPECT_EQ(device.modem_lines(), 0);

  std::filesystem::remove(link);
  device.set_lines(false, false);
  device.set_lines(true, true);
  EXPECT_EQ(device.line_status().reason, "not found");
  EXPECT_TRUE(device.line_status().lost) << "still the device that went away";
  Pty back;
  ASSERT_TRUE(back.ok());
  std::filesystem::create_symlink(back.slave(), link);
  device.set_lines(false, false);
  device.set_lines(true, true);
  EXPECT_TRUE(device.line_status().working);
  EXPECT_FALSE(device.line_status().lost);
}

}  // namespace
