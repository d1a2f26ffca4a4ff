// Batch runs handed over to the built program that holds their serial
// device: where the two find each other, a device lost and found again,
// and what a handed-over run keeps of its options.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/network/handoff_place.h"
#include "support/background_binary.h"
#include "support/program_fixture.h"
#include "support/pty.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

using testing_support::BackgroundTovril;
using Env = std::map<std::string, std::string>;

// The CI-V frame that sets 14.250.00 MHz on the IC-271 (address 20h).
const std::vector<uint8_t> kFreqFrame{0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};

bool heard_frame(testing_support::PtyBus& bus, const std::vector<uint8_t>& frame = kFreqFrame) {
  std::vector<uint8_t> heard = bus.heard();
  return std::search(heard.begin(), heard.end(), frame.begin(), frame.end()) != heard.end();
}

bool until(const std::function<bool()>& done, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (done()) return true;
    usleep(10000);
  }
  return done();
}

fs::path own_handoff_dir() { return std::getenv("TOVRIL_HANDOFF_DIR"); }

// The socket named after the device `path` leads to now, in `dir`.
fs::path socket_for(const fs::path& dir, const std::string& path) {
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0) return {};
  return dir / host::handoff_socket_name(device);
}

bool socket_there(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_socket(path, ec);
}

// A batch run in the background, waited for: its status and standard
// error as well as its output.
struct RunResult {
  int status;
  std::string output;
  std::string errors;
};
RunResult run_to_end(const std::vector<std::string>& args, const fs::path& dir, const Env& env) {
  BackgroundTovril run(args, dir, env);
  until([&] { return !run.running(); }, 20000);
  int status = run.stop();
  return {status, run.output(), run.errors()};
}

class HandoffTest : public testing_support::ProgramTest {
 protected:
  // The display, headless while it serves the control port, holding the
  // serial device `device`.
  void start_holder(const std::string& device, const Env& extra = {}) {
    Env env{{"TOVRIL_COM1", device}};
    for (const auto& [name, value] : extra) env[name] = value;
    fs::create_directories(dir() / "holder");
    holder_ = std::make_unique<BackgroundTovril>(
        std::vector<std::string>{"--listen=127.0.0.1:" + std::to_string(testing_support::free_tcp_port())},
        dir() / "holder", env);
  }
  // The same, once it listens for the batch runs for `device`.
  bool holder_listening(const std::string& device) {
    start_holder(device);
    return until([&] { return socket_there(socket_for(own_handoff_dir(), device)); });
  }
  std::unique_ptr<BackgroundTovril> holder_;
};

// ---- where the two find each other

// A display started in a desktop session has XDG_RUNTIME_DIR; a run from
// cron has none, and the other way round. Both find the places the program
// finds by itself (no TOVRIL_HANDOFF_DIR).
struct EnvironmentCase {
  const char* name;
  bool holder_has_runtime_dir;
  bool run_has_runtime_dir;
};
std::ostream& operator<<(std::ostream& os, const EnvironmentCase& c) { return os << c.name; }

class HandoffEnvironmentTest : public HandoffTest, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(HandoffEnvironmentTest, TheRunFindsTheDisplayWhateverEitherEnvironment) {
  const std::vector<std::string> places = host::handoff_directories(nullptr, "/run/user/" + std::to_string(geteuid()),
                                                                    "/tmp/tovril-" + std::to_string(geteuid()));
  std::string why;
  if (std::none_of(places.begin(), places.end(),
                   [&](const std::string& p) { return host::private_directory(p, why); })) {
    GTEST_SKIP() << "no place of this user's for the sockets on this machine: " << why;
  }
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  char session_name[] = "/tmp/tovril-session-XXXXXX";
  ASSERT_NE(mkdtemp(session_name), nullptr);
  auto env_with = [&](bool runtime_dir) {
    return Env{
        {"TOVRIL_COM1", pty.slave()}, {"TOVRIL_HANDOFF_DIR", ""}, {"XDG_RUNTIME_DIR", runtime_dir ? session_name : ""}};
  };
  start_holder(pty.slave(), env_with(GetParam().holder_has_runtime_dir));
  auto listening = [&] {
    return std::any_of(places.begin(), places.end(),
                       [&](const std::string& place) { return socket_there(socket_for(place, pty.slave())); });
  };
  EXPECT_TRUE(until(listening)) << holder_->errors();

  auto r =
      testing_support::run_tovril({"--no-verify", "FREQ=14.250.00"}, dir(), env_with(GetParam().run_has_runtime_dir));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(heard_frame(bus)) << "the holder sent the frequency";
  EXPECT_EQ(holder_->stop(), 128 + 15);
  EXPECT_FALSE(listening()) << "the socket goes with the program";
  fs::remove_all(session_name);
}

INSTANTIATE_TEST_SUITE_P(Environments, HandoffEnvironmentTest,
                         ::testing::Values(EnvironmentCase{"DisplayInASessionRunFromCron", true, false},
                                           EnvironmentCase{"DisplayFromCronRunInASession", false, true}),
                         [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

// The places come from the user alone: the user's runtime directory while
// it is there and the user's own, then the private fallback.
TEST(HandoffPlaces, TheUsersRuntimeDirectoryWhileItIsTheirsThenTheFallback) {
  char root_name[] = "/tmp/tovril-places-XXXXXX";
  ASSERT_NE(mkdtemp(root_name), nullptr);
  const fs::path root = root_name;
  const std::string runtime = (root / "runtime").string(), fallback = (root / "fallback").string();
  EXPECT_EQ(host::handoff_directories(nullptr, runtime, fallback), std::vector<std::string>{fallback}) << "none yet";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  EXPECT_EQ(host::handoff_directories(nullptr, runtime, fallback),
            (std::vector<std::string>{runtime + "/tovril", fallback}));
  fs::permissions(runtime, fs::perms::owner_all | fs::perms::others_all);
  EXPECT_EQ(host::handoff_directories(nullptr, runtime, fallback), std::vector<std::string>{fallback}) << "open to all";
  fs::remove(runtime);
  fs::create_directory(root / "elsewhere");
  fs::permissions(root / "elsewhere", fs::perms::owner_all);
  fs::create_directory_symlink(root / "elsewhere", runtime);
  EXPECT_EQ(host::handoff_directories(nullptr, runtime, fallback), std::vector<std::string>{fallback}) << "a link";
  EXPECT_EQ(host::handoff_directories("/somewhere/else", runtime, fallback),
            std::vector<std::string>{"/somewhere/else"});
  EXPECT_EQ(host::handoff_directories("", runtime, fallback), std::vector<std::string>{fallback}) << "empty: unset";
  fs::remove_all(root);
}

// A fallback that another user made first, open to all, or anything but a
// private directory of this user's: refused, and both ends say so.
struct SquatCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* why;
};
std::ostream& operator<<(std::ostream& os, const SquatCase& c) { return os << c.name; }

class SquattedPlaceTest : public HandoffTest, public ::testing::WithParamInterface<SquatCase> {};

TEST_P(SquattedPlaceTest, IsRefusedWithALineSayingWhyAndWhere) {
  if (std::string(GetParam().name) == "AnotherUsers" && geteuid() != 0) {
    GTEST_SKIP() << "giving a directory to another user needs root";
  }
  const fs::path place = dir() / "squatted";
  GetParam().make(place);
  const std::string line = "cannot be handed over (" + place.string() + ": " + GetParam().why + ")";
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  const Env env{{"TOVRIL_COM1", pty.slave()}, {"TOVRIL_HANDOFF_DIR", place.string()}};
  start_holder(pty.slave(), env);
  EXPECT_TRUE(until([&] { return holder_->errors().find(line) != std::string::npos; })) << holder_->errors();
  EXPECT_FALSE(socket_there(socket_for(place, pty.slave())));
  // The run cannot look there: it says so, and goes on by itself (to find
  // the device held).
  RunResult r = run_to_end({"--no-verify", "FREQ=14.250.00"}, dir(), env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("tovril: batch runs for " + pty.slave() + " " + line), std::string::npos) << r.errors;
  EXPECT_EQ(holder_->stop(), 128 + 15);
}

INSTANTIATE_TEST_SUITE_P(Places, SquattedPlaceTest,
                         ::testing::Values(SquatCase{"AnotherUsers",
                                                     [](const fs::path& p) {
                                                       fs::create_directory(p);
                                                       fs::permissions(p, fs::perms::all);
                                                       ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
                                                     },
                                                     "owned by user 65534, not by this user"},
                                           SquatCase{"OpenToAll",
                                                     [](const fs::path& p) {
                                                       fs::create_directory(p);
                                                       fs::permissions(p, fs::perms::all);
                                                     },
                                                     "open to other users (mode 0777)"},
                                           SquatCase{"ALink",
                                                     [](const fs::path& p) {
                                                       fs::create_directory(p.string() + "-target");
                                                       fs::permissions(p.string() + "-target", fs::perms::owner_all);
                                                       fs::create_directory_symlink(p.string() + "-target", p);
                                                     },
                                                     "a link, not a directory"}),
                         [](const ::testing::TestParamInfo<SquatCase>& info) { return std::string(info.param.name); });

// ---- the socket follows the device held now

TEST_F(HandoffTest, ADeviceLostTakesItsSocketAwayAndAnotherWithItsNumbersIsNotHandedOver) {
  const fs::path sockets = own_handoff_dir();
  fs::path first_socket;
  {
    testing_support::Pty first;
    ASSERT_TRUE(first.ok());
    {
      testing_support::PtyBus bus(first.master(), true);
      start_holder(first.slave());
      first_socket = socket_for(sockets, first.slave());
      ASSERT_TRUE(until([&] { return socket_there(first_socket); })) << holder_->errors();
    }
    first.close_master();
    EXPECT_TRUE(until([&] { return !socket_there(first_socket); })) << "the socket goes with the device";
  }
  // A pseudo-terminal of the same number, most often: its numbers are the
  // lost one's. The run sets its radio itself.
  testing_support::Pty second;
  ASSERT_TRUE(second.ok());
  testing_support::PtyBus bus(second.master(), true);
  auto r = testing_support::run_tovril({"--no-verify", "FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", second.slave()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(heard_frame(bus)) << "the run reached the radio on its own device";
  EXPECT_TRUE(holder_->running()) << "the display goes on without its radio";
  EXPECT_EQ(holder_->stop(), 128 + 15);
}

// A socket of the device's name whose process does not hold the device (a
// display that has not yet seen its device go): the run is not handed to it.
TEST_F(HandoffTest, ASocketWhoseProcessDoesNotHoldTheDeviceIsPassedBy) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  const std::string path = socket_for(own_handoff_dir(), pty.slave()).string();
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof a.sun_path);
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  RunResult r = run_to_end({"--no-verify", "FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_TRUE(heard_frame(bus)) << "the run reached the radio itself";
  ::close(listener);
  ::unlink(path.c_str());
}

// A USB adapter pulled out and plugged in again comes back under the same
// name as another device: the display opens it again, and its socket is
// named after it.
TEST_F(HandoffTest, ADeviceFoundAgainUnderItsNameGetsASocketOfItsOwn) {
  const fs::path sockets = own_handoff_dir();
  const fs::path name = dir() / "ttyUSB0";
  testing_support::Pty before;
  ASSERT_TRUE(before.ok());
  fs::create_symlink(before.slave(), name);
  {
    testing_support::PtyBus bus(before.master(), true);
    start_holder(name.string());
    ASSERT_TRUE(until([&] { return socket_there(socket_for(sockets, before.slave())); })) << holder_->errors();
  }
  testing_support::Pty after;
  ASSERT_TRUE(after.ok());
  testing_support::PtyBus bus(after.master(), true);
  // Pulled: the old device goes; plugged in: the name leads to the new one.
  before.close_master();
  fs::create_symlink(after.slave(), dir() / "ttyUSB0.new");
  fs::rename(dir() / "ttyUSB0.new", name);
  EXPECT_TRUE(until([&] { return socket_there(socket_for(sockets, after.slave())); })) << holder_->errors();
  auto r = testing_support::run_tovril({"--no-verify", "FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", name.string()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(heard_frame(bus)) << "the holder sent the frequency on the device plugged in";
  EXPECT_EQ(holder_->stop(), 128 + 15);
}

// ---- what a handed-over run keeps of its options

TEST_F(HandoffTest, ATracedRunSaysItWasHandedOverAndTracesNothing) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  ASSERT_TRUE(holder_listening(pty.slave())) << holder_->errors();
  const fs::path trace = dir() / "run.trace";
  RunResult r =
      run_to_end({"--trace=" + trace.string(), "--no-verify", "FREQ=14.250.00"}, dir(), {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_TRUE(heard_frame(bus));
  const std::string told = "handed over to the Tovril that holds " + pty.slave() + " (process " +
                           std::to_string(holder_->pid()) + "): its bytes are not in this trace";
  EXPECT_NE(r.errors.find("tovril: --trace: " + told + "\n"), std::string::npos) << r.errors;
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("# tovril ", 0), 0u);
  EXPECT_NE(lines[1].find(" COM1 " + told), std::string::npos) << lines[1];
  EXPECT_EQ(holder_->stop(), 128 + 15);
}

// --status -v prints the line naming its port and device before the
// status, handed over as on its own.
TEST_F(HandoffTest, AStatusRunWithVerboseKeepsItsDeviceLine) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyCivRadio radio(pty.master(), B1200, 0x20);
  const Env env{{"TOVRIL_COM1", pty.slave()}};
  auto direct = testing_support::run_tovril({"--status", "-v"}, dir(), env);
  ASSERT_EQ(direct.status, 0) << direct.output;
  EXPECT_EQ(direct.output, "COM1: " + pty.slave() + "\n14.500.00 USB\n");
  ASSERT_TRUE(holder_listening(pty.slave())) << holder_->errors();
  auto handed = testing_support::run_tovril({"--status", "-v"}, dir(), env);
  EXPECT_EQ(handed.status, 0) << handed.output;
  EXPECT_EQ(handed.output, direct.output);
  EXPECT_EQ(holder_->stop(), 128 + 15);
}

// A run whose owner set the radio's line for it (--baud, --civ-address)
// other than the display's is refused, as one naming another model is:
// nothing reaches the radio. The display's own line is handed over.
TEST_F(HandoffTest, ARunAtAnotherSpeedOrAddressIsRefused) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  ASSERT_TRUE(holder_listening(pty.slave())) << holder_->errors();
  const Env env{{"TOVRIL_COM1", pty.slave()}};
  const struct {
    std::vector<std::string> line;
    const char* why;
  } refused[] = {
      {{"--civ-address=2A"}, "is at CI-V address 20h in the running Tovril: --civ-address=2A"},
      {{"--baud=9600"}, "runs at 1200 bit/s in the running Tovril: --baud=9600"},
  };
  const std::vector<uint8_t> to_2a{0xFE, 0xFE, 0x2A, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};
  for (const auto& c : refused) {
    std::vector<std::string> args = c.line;
    args.insert(args.end(), {"--no-verify", "FREQ=14.250.00"});
    RunResult r = run_to_end(args, dir(), env);
    EXPECT_EQ(r.status, 1) << c.line[0];
    EXPECT_EQ(r.output, "");
    EXPECT_NE(r.errors.find(std::string("tovril: the radio on this port ") + c.why + " is not handed over\n"),
              std::string::npos)
        << r.errors;
    EXPECT_FALSE(heard_frame(bus) || heard_frame(bus, to_2a)) << "nothing reached the radio: " << c.line[0];
  }
  RunResult r = run_to_end({"--civ-address=20", "--baud=1200", "--no-verify", "FREQ=14.250.00"}, dir(), env);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(heard_frame(bus));
  EXPECT_EQ(holder_->stop(), 128 + 15);
}

}  // namespace
