// The XML-RPC port of the built program, headless against a simulated
// radio, with the clients of the protocol themselves: Hamlib's FLRig
// backend (rigctl -m 4, as WSJT-X, JTDX, JS8Call and QLog reach flrig) and
// Python's xmlrpc.client.
#include <gtest/gtest.h>

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/background_binary.h"
#include "support/program_fixture.h"
#include "support/pty.h"
#include "support/run_binary.h"
#include "support/udp_listener.h"

namespace {

using testing_support::BackgroundTovril;
using testing_support::TcpClient;

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

class FlrigBinaryTest : public testing_support::ProgramTest {
 protected:
  // Starts the program with its XML-RPC port on a free port, against the
  // simulated radio of `model` unless `env` names another COM1.
  void start(const std::vector<std::string>& args, std::map<std::string, std::string> env = {{"TOVRIL_COM1", "sim"}}) {
    port_ = testing_support::free_tcp_port();
    ASSERT_GT(port_, 0);
    std::vector<std::string> all{"--flrig=127.0.0.1:" + std::to_string(port_)};
    all.insert(all.end(), args.begin(), args.end());
    program_ = std::make_unique<BackgroundTovril>(all, dir(), env);
    TcpClient probe(port_, 10000);
    ASSERT_TRUE(probe.connected()) << program_->errors();
  }
  // rigctl through Hamlib's FLRig backend: what it printed, errors and all.
  testing_support::BinaryResult rigctl(const std::string& commands) {
    return testing_support::run_shell("rigctl -m 4 -r 127.0.0.1:" + std::to_string(port_) + " " + commands + " 2>&1");
  }
  testing_support::BinaryResult python(const std::string& script) {
    std::ofstream(dir() / "client.py") << "import xmlrpc.client\nrig = xmlrpc.client.ServerProxy('http://127.0.0.1:"
                                       << port_ << "/RPC2')\n"
                                       << script;
    return testing_support::run_shell("/usr/bin/python3 " + (dir() / "client.py").string() + " 2>&1");
  }
  int port_ = 0;
  std::unique_ptr<BackgroundTovril> program_;
};

class RigctlFlrigBackend : public FlrigBinaryTest, public ::testing::WithParamInterface<const char*> {};

// Frequency, mode, VFO, split and PTT, set and read back, with no error.
// Split's transmit frequency is VFO B's, as flrig has it; keyed, the
// radio transmits there and the receive frequency is still read.
TEST_P(RigctlFlrigBackend, SetsAndReadsTheRadio) {
  if (!have("rigctl")) GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
  start({"--ptt=rts", std::string("RADIO=") + GetParam()});
  testing_support::BinaryResult r = rigctl(
      "F 14100000 f M LSB 0 m V VFOB v F 7100000 f V VFOA f S 1 VFOB s I 14120000 i T 1 t f T 0 t S 0 VFOB s");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "14100000\nLSB\n0\nVFOB\n7100000\n14100000\n1\nVFOB\n14120000\n1\n14100000\n0\n0\nVFOB\n");
  // The radio itself holds what was set, read by the next polls.
  r = rigctl("V VFOB f V VFOA f m");
  EXPECT_EQ(r.output, "7100000\n14100000\nLSB\n0\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

INSTANTIATE_TEST_SUITE_P(Models, RigctlFlrigBackend, ::testing::Values("IC-271", "TS-440", "FT-757", "FT-990"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// On a radio behind a pseudo-terminal, the transmitter keyed through the
// backend is keyed on the port's RTS line, and let go with the client.
TEST_F(FlrigBinaryTest, ThePttOfAPtyRadioIsKeyedOnRts) {
  if (!have("rigctl")) GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
  testing_support::Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyCivRadio radio(pty.master(), B1200, 0x20);
  const std::filesystem::path trace = dir() / "trace";
  start({"--ptt=rts", "--trace=" + trace.string()}, {{"TOVRIL_COM1", pty.slave()}});
  testing_support::BinaryResult r = rigctl("T 1 t T 0 t T 1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "1\n0\n");
  EXPECT_EQ(rigctl("t").output, "0\n") << "the transmitter went with the client that keyed it";
  EXPECT_EQ(program_->stop(), 128 + 15);
  std::vector<std::string> records;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find("RTS ") != std::string::npos) records.push_back(line.substr(line.find("DTR ")));
  }
  ASSERT_GE(records.size(), 5u);
  EXPECT_EQ(records[0], "DTR on, RTS off");
  EXPECT_EQ(std::count(records.begin(), records.end(), "DTR on, RTS on"), 2);
}

TEST_F(FlrigBinaryTest, PythonsClientGetsValuesAndAFaultForAnUnknownMethod) {
  start({"RADIO=TS-440"});
  testing_support::BinaryResult r = python(
      "print(repr(rig.main.get_version()), repr(rig.rig.get_vfoA()), repr(rig.rig.get_ptt()), rig.rig.get_modes())\n"
      "rig.rig.set_vfoA(21074000.0)\n"
      "print(rig.rig.get_vfo(), rig.rig.get_mode())\n"
      "try:\n"
      "    rig.rig.no_such_method()\n"
      "except xmlrpc.client.Fault as f:\n"
      "    print('fault', f.faultCode, f.faultString)\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "'2.0.0' '14250000' 0 ['AM', 'CW', 'USB', 'LSB', 'FM', 'RTTY', 'PKTUSB']\n"
            "21074000 USB\n"
            "fault -1 unknown method name: rig.no_such_method\n");
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// The radio broadcast beside the port: a set through the port is told in a
// datagram with the new frequency.
TEST_F(FlrigBinaryTest, ADatagramWithTheNewFrequencyFollowsASet) {
  testing_support::UdpListener udp;
  start({"--radio-info=127.0.0.1:" + std::to_string(udp.port()), "RADIO=FT-990"});
  testing_support::BinaryResult r = python("rig.rig.set_vfoA(21074000.0)\n");
  EXPECT_EQ(r.status, 0) << r.output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string datagram;
  while (datagram.find("<Freq>2107400</Freq>") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::string next = udp.next(1000);
    if (!next.empty()) datagram = next;
  }
  EXPECT_NE(datagram.find("<Freq>2107400</Freq>"), std::string::npos) << datagram;
  EXPECT_NE(datagram.find("<RadioName>FT-990</RadioName>"), std::string::npos) << datagram;
  EXPECT_EQ(program_->stop(), 128 + 15);
}

// Headless with nothing but the XML-RPC port it serves as a service does;
// an address other than loopback is told to the operator.
TEST_F(FlrigBinaryTest, BeyondLoopbackTheOperatorIsTold) {
  port_ = testing_support::free_tcp_port();
  program_ = std::make_unique<BackgroundTovril>(
      std::vector<std::string>{"--flrig=0.0.0.0:" + std::to_string(port_), "RADIO=IC-271"}, dir(),
      std::map<std::string, std::string>{{"TOVRIL_COM1", "sim"}});
  TcpClient probe(port_, 10000);
  ASSERT_TRUE(probe.connected()) << program_->errors();
  EXPECT_NE(program_->errors().find("tovril: --flrig: listening on 0.0.0.0:" + std::to_string(port_) +
                                    ": the protocol has no authentication"),
            std::string::npos)
      << program_->errors();
  EXPECT_EQ(program_->stop(), 128 + 15);
}

}  // namespace
