// The control port of the built program, headless against a simulated
// radio: many clients on real sockets, bad ones among them, and Debian's
// rigctl client when it is installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/network/handoff_place.h"
#include "support/background_binary.h"
#include "support/program_fixture.h"
#include "support/pty.h"
#include "support/run_binary.h"

namespace {

using testing_support::BackgroundTovril;
using testing_support::TcpClient;

class ControlPortBinaryTest : public testing_support::ProgramTest {
 protected:
  // Starts the program serving on a free port with the model given.
  void start(const std::string& model = "IC-271", const std::vector<std::string>& options = {}) {
    port_ = testing_support::free_tcp_port();
    ASSERT_GT(port_, 0);
    std::vector<std::string> args{"--listen=127.0.0.1:" + std::to_string(port_), "RADIO=" + model};
    args.insert(args.begin(), options.begin(), options.end());
    program_ =
        std::make_unique<BackgroundTovril>(args, dir(), std::map<std::string, std::string>{{"TOVRIL_COM1", "sim"}});
    TcpClient probe(port_, 10000);
    ASSERT_TRUE(probe.connected()) << program_->errors();
  }
  // One exchange on a fresh connection.
  std::string exchange(const std::string& lines, size_t expected) {
    TcpClient c(port_);
    EXPECT_TRUE(c.connected());
    c.send(lines);
    return c.read(expected);
  }
  int port_ = 0;
  std::unique_ptr<BackgroundTovril> program_;
};

TEST_F(ControlPortBinaryTest, ServesManyClientsWhileBadOnesComeAndGo) {
  start();
  const std::string answer = "14250000\nUSB\n2400\n";
  std::vector<std::unique_ptr<TcpClient>> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(std::make_unique<TcpClient>(port_));
  // A line over the limit: refused, and that client is dropped.
  TcpClient endless(port_);
  endless.send(std::string(1500, 'x'));
  EXPECT_EQ(endless.read(8), "RPRT -1\n");
  EXPECT_TRUE(endless.closed_by_peer());
  // One leaves in the middle of a line, one asks much and never reads.
  {
    TcpClient gone(port_);
    gone.send("F 1425");
  }
  TcpClient deaf(port_);
  std::string many;
  for (int i = 0; i < 400; ++i) many += "\\dump_state\n";
  deaf.send(many);
  // The eight all get their answers, junk and all.
  for (auto& c : clients) ASSERT_TRUE(c->send("f\nm\nzzz\n"));
  for (auto& c : clients) EXPECT_EQ(c->read(answer.size() + 9), answer + "RPRT -11\n");
  for (auto& c : clients) ASSERT_TRUE(c->send("\\chk_vfo\n"));
  for (auto& c : clients) EXPECT_EQ(c->read(2), "0\n");
  EXPECT_TRUE(program_->running());
  EXPECT_EQ(program_->stop(), 128 + 15) << "SIGTERM ends the program in order";
}

TEST_F(ControlPortBinaryTest, IdleSocketsMakeRoomForNewClients) {
  start();
  TcpClient keeper(port_);
  std::vector<std::unique_ptr<TcpClient>> idle;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<TcpClient>(port_));
  // Every client beyond the places took the place of the one silent longest.
  ASSERT_TRUE(idle.back()->send("t\n"));
  EXPECT_EQ(idle.back()->read(2), "0\n");
  EXPECT_TRUE(keeper.closed_by_peer()) << "the first one had been silent longest";
  EXPECT_TRUE(idle[0]->closed_by_peer());
  for (size_t i = idle.size() - 200; i < idle.size(); ++i) {
    ASSERT_TRUE(idle[i]->send("t\n"));
    EXPECT_EQ(idle[i]->read(2), "0\n") << "client " << i;
  }
  TcpClient newcomer(port_);
  ASSERT_TRUE(newcomer.send("f\n"));
  EXPECT_EQ(newcomer.read(9), "14250000\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

TEST_F(ControlPortBinaryTest, SetsReachTheRadioAndTheDisplaySeesThem) {
  start("TS-440");
  EXPECT_EQ(exchange("F 21305500\nM CW 0\nf\nm\n", 22), "RPRT 0\nRPRT 0\n21305500\nCW\n500\n");
  EXPECT_EQ(exchange("V VFOB\nv\nf\n", 20), "RPRT 0\nVFOB\n7050000\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// What curl -X POST --data-binary $'F 7123000\n' sends, and a set with an
// HTTP header behind it in one packet: each connection is closed at once
// with nothing answered, and the radio is not tuned; nothing sent after
// the refusal is read.
TEST_F(ControlPortBinaryTest, AnHttpRequestIsClosedAtOnceWithNothingRun) {
  start();
  const std::string requests[] = {
      "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
          "\r\nUser-Agent: curl/8.5.0\r\nAccept: */*\r\nContent-Length: 10\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\n\r\nF 7123000\n",
      "F 7123000\nHost: 127.0.0.1\r\n",
  };
  for (const std::string& request : requests) {
    TcpClient page(port_);
    ASSERT_TRUE(page.send(request));
    EXPECT_EQ(page.read(1, 3000), "") << request;
    EXPECT_TRUE(page.closed_by_peer()) << request;
  }
  TcpClient late(port_);
  ASSERT_TRUE(late.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(late.closed_by_peer());
  late.send("F 7123000\n");
  EXPECT_EQ(exchange("f\n", 9), "14250000\n") << "the radio is where it was";
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// Nobody sees the service's screen: the errors its operator would read
// there go to standard error, and it goes on serving.
TEST_F(ControlPortBinaryTest, TheServiceSaysItsErrorsOnStandardError) {
  start("IC-271", {"RADIO=NOSUCH"});
  EXPECT_EQ(exchange("F 7050000\nf\n", 15), "RPRT 0\n7050000\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
  EXPECT_NE(program_->errors().find("tovril: Unknown radio\n"), std::string::npos) << program_->errors();
}

TEST_F(ControlPortBinaryTest, AnAddressInUseStopsTheStartWithAClearReason) {
  start();
  std::filesystem::create_directories(dir() / "second");
  BackgroundTovril second({"--listen=127.0.0.1:" + std::to_string(port_)}, dir() / "second", {{"TOVRIL_COM1", "sim"}});
  for (int i = 0; i < 500 && second.running(); ++i) usleep(10000);
  EXPECT_EQ(second.stop(), 1);
  EXPECT_NE(second.errors().find("cannot listen on 127.0.0.1:" + std::to_string(port_)), std::string::npos)
      << second.errors();
}

std::string answer_once_settled(int port, const std::string& line, const std::string& expected);

// The trace's records of the modem control lines, in order.
std::vector<std::string> line_records(const std::filesystem::path& trace) {
  std::vector<std::string> records;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find("RTS ") != std::string::npos) records.push_back(line.substr(line.find("DTR ")));
  }
  return records;
}

TEST_F(ControlPortBinaryTest, TheTransmitterKeyedOnRtsIsUnkeyedWhenTheProgramEnds) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    const std::filesystem::path trace = dir() / ("trace-" + std::to_string(signo));
    start("IC-271", {"--ptt=rts", "--trace=" + trace.string()});
    {
      // Keys, and goes.
      TcpClient gone(port_);
      ASSERT_TRUE(gone.send("T 1\n"));
      EXPECT_EQ(gone.read(7), "RPRT 0\n");
    }
    TcpClient c(port_);
    EXPECT_EQ(answer_once_settled(port_, "t\n", "0\n"), "0\n") << "unkeyed when its client went";
    ASSERT_TRUE(c.send("T 1\nt\n"));
    EXPECT_EQ(c.read(9), "RPRT 0\n1\n");
    ASSERT_TRUE(program_->running());
    kill(program_->pid(), signo);
    for (int i = 0; i < 1000 && program_->running(); ++i) usleep(10000);
    EXPECT_EQ(program_->stop(), 128 + signo);
    std::vector<std::string> records = line_records(trace);
    ASSERT_GE(records.size(), 3u) << "signal " << signo;
    EXPECT_EQ(records[0], "DTR on, RTS off") << "off at rest";
    EXPECT_EQ(std::count(records.begin(), records.end(), "DTR on, RTS on"), 2);
    EXPECT_EQ(records.back(), "DTR off, RTS off") << "signal " << signo;
  }
}

// ---- a batch run for a port that a running Tovril holds

TEST_F(ControlPortBinaryTest, ABatchRunForAHeldPortIsHandedToTheTovrilHoldingIt) {
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  // A short hand-over directory: a local socket's name has room for about
  // a hundred characters.
  char runtime_name[] = "/tmp/tovril-run-XXXXXX";
  ASSERT_NE(mkdtemp(runtime_name), nullptr);
  std::filesystem::path runtime = runtime_name;
  std::map<std::string, std::string> env{{"TOVRIL_COM1", pty.slave()}, {"TOVRIL_HANDOFF_DIR", runtime.string()}};
  std::filesystem::path sockets = runtime;
  auto socket_count = [&] {
    std::error_code ec;
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(sockets, ec)) n += e.path().extension() == ".sock";
    return n;
  };
  {
    // The display, headless while it serves the control port, holding the
    // serial port.
    BackgroundTovril holder({"--listen=127.0.0.1:" + std::to_string(testing_support::free_tcp_port())}, dir(), env);
    for (int i = 0; i < 500 && socket_count() == 0; ++i) usleep(10000);
    ASSERT_EQ(socket_count(), 1) << holder.errors();

    // The far end here only echoes: it cannot confirm, so the run is told
    // not to ask.
    auto r = testing_support::run_tovril({"--no-verify", "FREQ=14.250.00", "HELLO"}, dir(), env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "ERROR! Unknown command: HELLO\n\a");
    std::vector<uint8_t> heard = bus.heard();
    const std::vector<uint8_t> frame{0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};
    EXPECT_NE(std::search(heard.begin(), heard.end(), frame.begin(), frame.end()), heard.end())
        << "the holder sent the frequency";

    // Asked, the holder confirms as the run would have: nobody answers.
    r = testing_support::run_tovril({"FREQ=14.250.00"}, dir(), env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "ERROR! - No reply from radio\n\a");

    // --status as well: read there, where nothing answers.
    r = testing_support::run_tovril({"--status"}, dir(), env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "ERROR! - No reply from radio\n\a");

    r = testing_support::run_tovril({"MODE=XYZ"}, dir(), env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "ERROR! - Unknown mode\n\a");

    // Any name of the same device reaches the holder: a link to it.
    std::filesystem::path link = dir() / "radio-link";
    std::filesystem::create_symlink(pty.slave(), link);
    auto linked = env;
    linked["TOVRIL_COM1"] = link.string();
    r = testing_support::run_tovril({"--no-verify", "MODE=CW"}, dir(), linked);
    EXPECT_EQ(r.status, 0) << r.output;

    // A run that names another model is refused there, and says why.
    std::filesystem::create_directories(dir() / "other");
    BackgroundTovril other({"--no-verify", "RADIO=FT-990", "FREQ=7.050.00"}, dir() / "other", env);
    for (int i = 0; i < 1000 && other.running(); ++i) usleep(10000);
    EXPECT_EQ(other.stop(), 1);
    EXPECT_NE(other.errors().find("is the IC-271 of the running Tovril: RADIO=FT-990 is not handed over"),
              std::string::npos)
        << other.errors();
    EXPECT_TRUE(holder.running()) << "the run's error ends the run, not the display";
    EXPECT_EQ(holder.stop(), 128 + 15);
  }
  EXPECT_EQ(socket_count(), 0) << "the socket goes with the program";
  // Nobody holds the port now: the batch run sets the radio itself (whose
  // far end here only echoes, and so cannot confirm it).
  auto r = testing_support::run_tovril({"--no-verify", "FREQ=7.050.00"}, dir(), env);
  EXPECT_EQ(r.status, 0) << r.output;
  std::filesystem::remove_all(runtime);
}

// The hand-over's socket is named after the device's identity, not after a
// name of it.
TEST(HandoffSocket, IsKeyedByTheDevicesIdentity) {
  char runtime_name[] = "/tmp/tovril-run-XXXXXX";
  ASSERT_NE(mkdtemp(runtime_name), nullptr);
  std::filesystem::path link = std::filesystem::path(runtime_name) / "null-link";
  std::filesystem::create_symlink("/dev/null", link);
  struct stat null_device {
  }, by_link{}, zero_device{};
  ASSERT_EQ(stat("/dev/null", &null_device), 0);
  ASSERT_EQ(stat(link.c_str(), &by_link), 0);
  ASSERT_EQ(stat("/dev/zero", &zero_device), 0);
  std::string a = host::handoff_socket_name(null_device), b = host::handoff_socket_name(by_link),
              c = host::handoff_socket_name(zero_device);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.find("null"), std::string::npos) << "no name of the device in it: " << a;
  std::filesystem::remove_all(runtime_name);
}

// ---- the clients that operators run, replayed against the program

bool have_python_hamlib() { return std::system("/usr/bin/python3 -c 'import Hamlib' >/dev/null 2>&1") == 0; }

// Asks `line` on fresh connections until the answer is `expected`: a set
// that another client sent runs in its turn, between two polls.
std::string answer_once_settled(int port, const std::string& line, const std::string& expected) {
  std::string got;
  for (int i = 0; i < 100; ++i) {
    TcpClient c(port);
    c.send(line);
    got = c.read(expected.size());
    if (got == expected) break;
    usleep(100000);
  }
  return got;
}

class ClientReplay : public ControlPortBinaryTest {
 protected:
  // Runs one of libhamlib's clients' sequences; what it printed, or why it
  // failed.
  testing_support::BinaryResult libhamlib_client(const std::string& sequence) {
    return testing_support::run_shell("/usr/bin/python3 " TOVRIL_SOURCE_DIR "/tests/clients/hamlib_clients.py " +
                                      sequence + " 127.0.0.1:" + std::to_string(port_) + " 2>&1");
  }
  // Runs it, which must succeed and print `printed`.
  void expect_client(const std::string& sequence, const std::string& printed) {
    auto r = libhamlib_client(sequence);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, printed) << sequence;
  }
};

TEST_F(ClientReplay, WsjtxStartsPollsSetsChangesModeAndCloses) {
  if (!have_python_hamlib()) GTEST_SKIP() << "python3-hamlib (Hamlib for /usr/bin/python3) is not installed";
  start();
  expect_client("wsjtx", "resolution 5\nfrequency 14074000\nresolution 5\nfrequency 14075000\n");
  EXPECT_EQ(answer_once_settled(port_, "f\nm\n", "14075000\nUSB\n2400\n"), "14075000\nUSB\n2400\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

TEST_F(ClientReplay, FldigiTunesByTheHertzInADataMode) {
  if (!have_python_hamlib()) GTEST_SKIP() << "python3-hamlib (Hamlib for /usr/bin/python3) is not installed";
  start("TS-440");
  expect_client("fldigi", "frequency 7070160\n");
  EXPECT_EQ(answer_once_settled(port_, "f\nm\n", "7070160\nUSB\n2400\n"), "7070160\nUSB\n2400\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// WSJT-X with "Split Operation: Rig" and CAT PTT, on a radio the program
// keys: split on, the transmit frequency given, keyed on it and back.
TEST_F(ClientReplay, WsjtxSplitTransmitsOnItsTransmitFrequency) {
  if (!have_python_hamlib()) GTEST_SKIP() << "python3-hamlib (Hamlib for /usr/bin/python3) is not installed";
  start("IC-271", {"--ptt=rts"});
  expect_client("wsjtx_split", "split 1\ntransmit 14075500\nfrequency 14250000\n");
  EXPECT_EQ(answer_once_settled(port_, "f\ns\n", "14250000\n0\nVFOA\n"), "14250000\n0\nVFOA\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// JTDX and QLog through libhamlib, each sequence's calls all answered.
TEST_F(ClientReplay, JtdxAndQlogRunWithNoError) {
  if (!have_python_hamlib()) GTEST_SKIP() << "python3-hamlib (Hamlib for /usr/bin/python3) is not installed";
  start("TS-440", {"--ptt=rts"});
  expect_client("jtdx", "frequency 7074000\n");
  expect_client("qlog", "frequency 21074000\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// libhamlib's own client in VFO mode (\set_vfo_opt 1, then the VFO named in
// every call), as not1mm opens the port.
TEST_F(ClientReplay, LibhamlibInVfoModeGetsEveryAnswer) {
  if (!have_python_hamlib()) GTEST_SKIP() << "python3-hamlib (Hamlib for /usr/bin/python3) is not installed";
  start("IC-271", {"--ptt=rts"});
  expect_client("vfo_mode", "frequency 14250000 14074000\nkeyed 1\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// not1mm's opening on a socket of its own: +\set_vfo_opt 1, then each call
// asks the VFO in use and names it, every answer read up to its RPRT.
TEST_F(ClientReplay, Not1mmsOpeningIsAnsweredInStep) {
  start("IC-271", {"--ptt=rts"});
  TcpClient not1mm(port_);
  const std::pair<const char*, const char*> exchanges[] = {
      {"+\\set_vfo_opt 1\n", "set_vfo_opt: 1\nRPRT 0\n"},
      {"+v\n", "get_vfo: currVFO\nVFO: VFOA\nRPRT 0\n"},
      {"+f VFOA\n", "get_freq: VFOA\nFrequency: 14250000\nRPRT 0\n"},
      {"+v\n", "get_vfo: currVFO\nVFO: VFOA\nRPRT 0\n"},
      {"+m VFOA\n", "get_mode: VFOA\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {"+t VFOA\n", "get_ptt: VFOA\nPTT: 0\nRPRT 0\n"},
      {"+l VFOA RFPOWER\n", "get_level: VFOA RFPOWER\nRPRT -11\n"},
      {"+F VFOA 14074000\n", "set_freq: VFOA 14074000\nRPRT 0\n"},
      {"+M VFOA USB 0\n", "set_mode: VFOA USB 0\nRPRT 0\n"},
      {"+f VFOA\n", "get_freq: VFOA\nFrequency: 14074000\nRPRT 0\n"},
      {"+\\chk_vfo\n", "ChkVFO: 1\n"},
  };
  for (const auto& [line, answer] : exchanges) {
    ASSERT_TRUE(not1mm.send(line));
    EXPECT_EQ(not1mm.read(std::string(answer).size()), answer) << line;
  }
  TcpClient other(port_);
  ASSERT_TRUE(other.send("\\chk_vfo\nf\n"));
  EXPECT_EQ(other.read(11), "0\n14074000\n") << "another connection is outside VFO mode";
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// It connects, writes the set and closes without reading; shell one-liners
// half-close and read.
TEST_F(ClientReplay, ASetIsCarriedOutWhenItsClientClosesRightAfter) {
  start();
  {
    TcpClient wavelog(port_);
    ASSERT_TRUE(wavelog.send("F 14074000\nM CW 0\n"));
  }
  EXPECT_EQ(answer_once_settled(port_, "f\nm\n", "14074000\nCW\n500\n"), "14074000\nCW\n500\n");
  TcpClient shell(port_);
  ASSERT_TRUE(shell.send("F 7050000\nf\n"));
  shell.shutdown_write();
  EXPECT_EQ(shell.read(100), "RPRT 0\n7050000\n");
  EXPECT_TRUE(shell.closed_by_peer()) << "the session ends once its answers are sent";
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// ---- Debian's client of the protocol

bool have_rigctl() { return std::system("command -v rigctl >/dev/null 2>&1") == 0; }

std::string run_rigctl(int port, const std::string& commands) {
  std::string line = "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " " + commands + " 2>/dev/null";
  return testing_support::run_shell(line).output;
}

class RigctlClient : public ControlPortBinaryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RigctlClient, OpensTheRadioAndSetsAndReadsIt) {
  if (!have_rigctl()) GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
  start(GetParam());
  EXPECT_EQ(run_rigctl(port_, "F 14250000 f M USB 0 m V VFOB v"), "14250000\nUSB\n2400\nVFOB\n");
  // A client sets a mode only once it knows the radio is not locked.
  EXPECT_EQ(run_rigctl(port_, "M CW 0"), "");
  EXPECT_EQ(exchange("m\n", 7), "CW\n500\n");
  // The radio itself followed: its own answers through the next polls.
  EXPECT_EQ(exchange("v\nV VFOA\nf\nm\n", 30), "VFOB\nRPRT 0\n14250000\nUSB\n2400\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

INSTANTIATE_TEST_SUITE_P(Models, RigctlClient, ::testing::Values("IC-271", "TS-440", "FT-990"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

}  // namespace
