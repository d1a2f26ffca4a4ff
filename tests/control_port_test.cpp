// The control port in-process: clients' lines through the protocol, the
// main loop and the command language to the simulated radio, on the virtual
// clock.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <tuple>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command/radio_commands.h"
#include "state/audience.h"
#include "control/control_port.h"
#include "core/main_loop.h"
#include "control/rig_protocol.h"
#include "pc/uart.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "radio/decoding.h"
#include "radio/reading.h"
#include "serial/serial.h"
#include "sim/civ_sim.h"
#include "state/catalogue.h"
#include "screen/keyboard.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/run_binary.h"
#include "support/sim_fixture.h"
#include "core/startup.h"
#include "state/station.h"

namespace {

using control::SessionId;
using testing_support::SimRadioTest;

class ControlPortTest : public SimRadioTest {
 protected:
  // Runs the main loop until `done` holds, checked whenever a session has
  // new output, so that the loop stops between two passes and never inside
  // a poll or a command; at most `ms`.
  void run_until(std::function<bool()> done, uint64_t ms) { run_main_loop_until(std::move(done), ms); }
  // Runs the main loop for `ms` of station time, to the end of the pass
  // then under way.
  void run_loop(uint64_t ms) {
    const uint64_t until = machine().now_us() + ms * 1000;
    run_until([this, until] { return machine().now_us() >= until; }, ms + 60000);
  }
  // Tunes the radio's VFO B; VFO A stays the one in use.
  void tune_vfo_b(uint64_t hz) {
    radio().select_vfo(1);
    radio().set_frequency_hz(hz);
    radio().select_vfo(0);
  }
  SessionId connect() {
    SessionId id = control::open_session(station());
    EXPECT_GE(id, 0);
    return id;
  }
  std::string take(SessionId id) {
    std::string out = control::output(station(), id);
    control::sent(station(), id, out.size());
    return out;
  }
  // Sends one line and runs the main loop until every request of it has
  // its answer.
  std::string ask(SessionId id, const std::string& line) {
    control::receive(station(), id, line + "\n");
    if (control::waiting_requests(station(), id) > 0) {
      run_until([this, id] { return control::waiting_requests(station(), id) == 0; }, 60000);
    }
    return take(id);
  }
};

// ---- the protocol table, one client, in order against an IC-271

struct Exchange {
  const char* line;
  const char* answer;
};

TEST_F(ControlPortTest, ProtocolTable) {
  const Exchange table[] = {
      {"f", "14250000\n"},
      {"F 7050000", "RPRT 0\n"},
      {"f", "7050000\n"},
      {"\\set_freq 14070000.000000", "RPRT 0\n"},
      {"+\\get_freq", "get_freq:\nFrequency: 14070000\nRPRT 0\n"},
      {"+F 14250000", "set_freq: 14250000\nRPRT 0\n"},
      {"M USB 0", "RPRT 0\n"},
      {"m", "USB\n2400\n"},
      {"+M CW 500", "set_mode: CW 500\nRPRT 0\n"},
      {";\\get_mode", "get_mode:;Mode: CW;Passband: 500;RPRT 0\n"},
      {"\\set_mode LSB", "RPRT 0\n"},
      {"m", "LSB\n2400\n"},
      {"V VFOB", "RPRT 0\n"},
      {"v", "VFOB\n"},
      {"+\\set_vfo VFOA", "set_vfo: VFOA\nRPRT 0\n"},
      {"|v", "get_vfo:|VFO: VFOA|RPRT 0\n"},
      {"E 12", "RPRT 0\n"},
      {"+e", "get_mem:\nMemory#: 12\nRPRT 0\n"},
      {"\\chk_vfo", "0\n"},
      {"+\\chk_vfo", "ChkVFO: 0\n"},
      {"\\get_powerstat", "1\n"},
      {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
      {"t", "0\n"},
      {"+t", "get_ptt:\nPTT: 0\nRPRT 0\n"},
      {"\\get_lock_mode", "0\n"},
      // Two commands on one line; CR LF line ends.
      {"F 21305000 f", "RPRT 0\n21305000\n"},
      {"f\r", "21305000\n"},
      // Short commands run together, the mark the first one's.
      {"fmv", "21305000\nUSB\n2400\nVFOA\n"},
      {"+fmv", "get_freq:\nFrequency: 21305000\nRPRT 0\nUSB\n2400\nVFOA\n"},
      {"fm v", "21305000\nUSB\n2400\nVFOA\n"},
      {"F21305000 f", "RPRT 0\n21305000\n"},
      // Tuned by the hertz: the nearest step, read back as set.
      {"F 14250005", "RPRT 0\n"},
      {"f", "14250010\n"},
      {"F 7070155", "RPRT 0\n"},
      {"f", "7070160\n"},
      {"F 14250000.5", "RPRT 0\n"},
      {"f", "14250000\n"},
      {"F 1.4074e7", "RPRT 0\n"},
      {"f", "14074000\n"},
      // Data and reverse modes are the radio's base modes.
      {"M PKTUSB 0", "RPRT 0\n"},
      {"m", "USB\n2400\n"},
      {"M CWR 500", "RPRT 0\n"},
      {"m", "CW\n500\n"},
      {"M PKTLSB 0", "RPRT 0\n"},
      {"m", "LSB\n2400\n"},
      {"M PKTFM 0", "RPRT 0\n"},
      {"m", "FM\n15000\n"},
      {"M ? 0", "AM CW USB LSB FM \nRPRT 0\n"},
      {"+M ?", "set_mode: ?\nAM CW USB LSB FM \nRPRT 0\n"},
      {"+M ? 0", "set_mode: ?\nAM CW USB LSB FM \nRPRT 0\n"},
      {"M LSB 0", "RPRT 0\n"},
      // The VFO in use, and the lists.
      {"V currVFO", "RPRT 0\n"},
      {"+\\set_vfo currVFO", "set_vfo: currVFO\nRPRT 0\n"},
      {"v", "VFOA\n"},
      {"V ?", "VFOA VFOB MEM currVFO \nRPRT 0\n"},
      // Split: off, and not to be had.
      {"s", "0\nVFOA\n"},
      {";s", "get_split_vfo:;Split: 0;TX VFO: VFOA;RPRT 0\n"},
      {"S 0 VFOA", "RPRT 0\n"},
      {"+S 0 VFOA", "set_split_vfo: 0 VFOA\nRPRT 0\n"},
      {"S 1 VFOB", "RPRT -11\n"},
      {"i", "14074000\n"},
      {"+i", "get_split_freq:\nTX Frequency: 14074000\nRPRT 0\n"},
      {"x", "LSB\n2400\n"},
      {"+x", "get_split_mode:\nTX Mode: LSB\nTX Passband: 2400\nRPRT 0\n"},
      {"I 14075000", "RPRT -11\n"},
      {"X USB 2400", "RPRT -11\n"},
      {"\\get_vfo_info VFOA", "14074000\nLSB\n2400\n0\n0\n"},
      {"+\\get_vfo_info VFOA",
       "get_vfo_info: VFOA\nFreq: 14074000\nMode: LSB\nWidth: 2400\nSplit: 0\nSatMode: 0\nRPRT 0\n"},
      {"_", "Tovril IC-271\n"},
      {"+_", "get_info:\nInfo: Tovril IC-271\nRPRT 0\n"},
      // No level reaches the program; no PTT line is named.
      {"l STRENGTH", "RPRT -11\n"},
      {"+\\get_level AF", "get_level: AF\nRPRT -11\n"},
      {"l STRENGTH f", "RPRT -11\n14074000\n"},
      {"T 1", "RPRT -11\n"},
      {"F 21305000", "RPRT 0\n"},
      // Refused arguments: nothing reaches the radio.
      {"F abc", "RPRT -1\n"},
      {"F 14250000Hz", "RPRT -1\n"},
      {"F nan", "RPRT -1\n"},
      {"F 0", "RPRT -1\n"},
      {"F 5", "RPRT -1\n"},
      {"F -7050000", "RPRT -1\n"},
      {"F 1000000000", "RPRT -1\n"},
      {"F", "RPRT -1\n"},
      {"+F", "set_freq:\nRPRT -1\n"},
      {"M XYZ 0", "RPRT -1\n"},
      {"V VFOC", "RPRT -1\n"},
      {"E abc", "RPRT -1\n"},
      {"E 250", "RPRT -1\n"},
      {"+E 250", "set_mem: 250\nRPRT -1\n"},
      {"E 1000", "RPRT -1\n"},
      {"E 100", "RPRT -1\n"},
      {"E 250", "RPRT -1\n"},
      // Junk: the "not available" report, and the connection stays.
      {"zzz", "RPRT -11\n"},
      {"\\foo 1 2", "RPRT -11\n"},
      {"K", "RPRT -11\n"},
      {"\x01\x7f\xff", "RPRT -11\n"},
      {"", ""},
      {"   ", ""},
      {"f", "21305000\n"},
  };
  SessionId id = connect();
  run_loop(1000);
  for (const Exchange& e : table) {
    EXPECT_EQ(ask(id, e.line), e.answer) << "line: " << e.line;
  }
  EXPECT_EQ(radio().frequency_hz(), 21305000u);
  EXPECT_TRUE(radio().memory_mode());
  EXPECT_EQ(radio().channel(), 12);
  EXPECT_FALSE(control::finished(station(), id));
}

// VFO mode, as rigctld -m 1 (Hamlib 4.5.4) answers it: every command that
// acts on a VFO takes the VFO first, the extended answers name it (the one
// in use, "currVFO", for a command that takes none), and \chk_vfo says 1.
// A new session starts outside it. Where the dummy radio knows a VFO it was
// never switched to, this control answers RPRT -11: the radio tells the
// VFO not in use only by being switched to it.
TEST_F(ControlPortTest, VfoModeTable) {
  const Exchange table[] = {
      {"\\chk_vfo", "0\n"},
      {"\\set_vfo_opt 1", "RPRT 0\n"},
      {"\\chk_vfo", "1\n"},
      {"+\\chk_vfo", "ChkVFO: 1\n"},
      {"f VFOA", "14250000\n"},
      {"f currVFO", "14250000\n"},
      {"+f VFOA", "get_freq: VFOA\nFrequency: 14250000\nRPRT 0\n"},
      {"+f main", "get_freq: Main\nFrequency: 14250000\nRPRT 0\n"},
      {"v", "VFOA\n"},
      {"+v", "get_vfo: currVFO\nVFO: VFOA\nRPRT 0\n"},
      {"m currVFO", "USB\n2400\n"},
      {"+m VFOA", "get_mode: VFOA\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {"F VFOA 7050000", "RPRT 0\n"},
      {"+F currVFO 7050000", "set_freq: currVFO 7050000\nRPRT 0\n"},
      {"+M VFOA LSB 0", "set_mode: VFOA LSB 0\nRPRT 0\n"},
      {"+M VFOA ?", "set_mode: VFOA ?\nAM CW USB LSB FM \nRPRT 0\n"},
      {"f VFOA m VFOA", "7050000\nLSB\n2400\n"},
      {"t VFOA", "0\n"},
      {"+t currVFO", "get_ptt: currVFO\nPTT: 0\nRPRT 0\n"},
      {"T VFOA 1", "RPRT -11\n"},
      {"s VFOA", "0\nVFOA\n"},
      {";s currVFO", "get_split_vfo: currVFO;Split: 0;TX VFO: VFOA;RPRT 0\n"},
      {"i currVFO", "7050000\n"},
      {"x currVFO", "LSB\n2400\n"},
      {"l VFOA RFPOWER", "RPRT -11\n"},
      {"+l VFOA RFPOWER", "get_level: VFOA RFPOWER\nRPRT -11\n"},
      {"\\get_vfo_info VFOA", "7050000\nLSB\n2400\n0\n0\n"},
      {"+\\get_vfo_info VFOA",
       "get_vfo_info: currVFO VFOA\nFreq: 7050000\nMode: LSB\nWidth: 2400\nSplit: 0\nSatMode: 0\nRPRT 0\n"},
      // VFO B, never in use yet: not known without switching to it.
      {"f VFOB", "RPRT -11\n"},
      {"\\get_vfo_info VFOB", "RPRT -11\n"},
      {"F VFOB 7000000", "RPRT -11\n"},
      // Once it has been in use, what it showed then.
      {"V VFOB", "RPRT 0\n"},
      {"F currVFO 21305000", "RPRT 0\n"},
      {"f currVFO", "21305000\n"},
      {"V VFOA", "RPRT 0\n"},
      {"f VFOA", "7050000\n"},
      {"f VFOB", "21305000\n"},
      {"\\get_vfo_info VFOB", "21305000\nLSB\n2400\n0\n0\n"},
      {"_", "Tovril IC-271\n"},
      {"+_", "get_info: currVFO\nInfo: Tovril IC-271\nRPRT 0\n"},
      {"\\get_powerstat", "1\n"},
      {"\\get_lock_mode", "0\n"},
      {"E VFOA 12", "RPRT 0\n"},
      {"e currVFO", "12\n"},
      {"V VFOA", "RPRT 0\n"},
      // A VFO the protocol has no name for, or none given.
      {"f VFOC", "RPRT -1\n"},
      {"+f VFOC", "get_freq: None\nRPRT -1\n"},
      {"f", "RPRT -1\n"},
      {"+\\set_vfo_opt 0", "set_vfo_opt: currVFO 0\nRPRT 0\n"},
      {"\\chk_vfo", "0\n"},
      {"f", "7050000\n"},
      // The mode chosen holds for the rest of its line.
      {"\\set_vfo_opt 1 f VFOA", "RPRT 0\n7050000\n"},
      {"\\set_vfo_opt 2", "RPRT -1\n"},
      {"\\chk_vfo", "1\n"},
      {"\\set_vfo_opt 0 f", "RPRT 0\n7050000\n"},
  };
  SessionId id = connect();
  run_loop(1000);
  for (const Exchange& e : table) {
    EXPECT_EQ(ask(id, e.line), e.answer) << "line: " << e.line;
  }
  EXPECT_EQ(ask(id, "\\set_vfo_opt 1"), "RPRT 0\n");
  SessionId next = connect();
  EXPECT_EQ(ask(next, "\\chk_vfo\nf"), "0\n7050000\n") << "a new session starts outside VFO mode";
}

// A client that tunes the other VFO and goes back before a poll has read
// the radio (V VFOB, F, M, V VFOA in one go, as the XML-RPC port's rig.set_vfoB does)
// is told what it set there: the radio took it, and the poll saw
// nothing of that VFO since.
TEST_F(ControlPortTest, WhatASetGaveTheOtherVfoIsWhatItsGetsSay) {
  SessionId id = connect();
  run_loop(1000);
  // VFO B once in use and read, then tuned in one go.
  EXPECT_EQ(ask(id, "\\set_vfo_opt 1\nV VFOB\nf currVFO\nV VFOA").substr(0, 14), "RPRT 0\nRPRT 0\n");
  EXPECT_EQ(ask(id, "V VFOB\nF currVFO 21305000\nM currVFO CW 0\nV VFOA"), "RPRT 0\nRPRT 0\nRPRT 0\nRPRT 0\n");
  EXPECT_EQ(ask(id, "f VFOB\nm VFOB"), "21305000\nCW\n500\n");
  EXPECT_EQ(ask(id, "f VFOA"), "14250000\n");
  EXPECT_EQ(ask(id, "V VFOB\nf currVFO\nm currVFO"), "RPRT 0\n21305000\nCW\n500\n");
}

// Any punctuation mark but those of the language's own forms asks for the
// extended answer with records ended by it, as the protocol's own server
// reads it (rigctld -m 1's answers, values aside).
TEST_F(ControlPortTest, EveryPunctuationMarkAsksForTheExtendedAnswer) {
  const Exchange table[] = {
      {":f", "get_freq::Frequency: 14250000:RPRT 0\n"},
      {"*f", "get_freq:*Frequency: 14250000*RPRT 0\n"},
      {"-f", "get_freq:-Frequency: 14250000-RPRT 0\n"},
      {"!s", "get_split_vfo:!Split: 0!TX VFO: VFOA!RPRT 0\n"},
      {"~\\get_freq", "get_freq:~Frequency: 14250000~RPRT 0\n"},
      {"@m", "get_mode:@Mode: USB@Passband: 2400@RPRT 0\n"},
      {".v", "get_vfo:.VFO: VFOA.RPRT 0\n"},
      {"=f", "get_freq:=Frequency: 14250000=RPRT 0\n"},
      {"/F 14250000", "set_freq: 14250000/RPRT 0\n"},
      {";\\chk_vfo", "ChkVFO: 0\n\n"},
      {"|\\chk_vfo", "ChkVFO: 0\n\n"},
      {"+\\chk_vfo", "ChkVFO: 0\n"},
      {"(f", "RPRT -11\n"},
      {"#f", "RPRT -11\n"},
  };
  SessionId id = connect();
  run_loop(1000);
  for (const Exchange& e : table) {
    EXPECT_EQ(ask(id, e.line), e.answer) << "line: " << e.line;
  }
  EXPECT_EQ(ask(id, ";\\dump_state").substr(0, 14), "dump_state:;1\n");
  EXPECT_EQ(ask(id, "|\\dump_caps").substr(0, 32), "dump_caps:|Caps dump for model: ");
}

// The VFO list ends with a control character before its line's end, as the
// protocol's own server writes it: NUL plain, 0x01 extended.
TEST_F(ControlPortTest, TheVfoListIsWrittenAsTheProtocolsServerWritesIt) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_EQ(ask(id, "\\get_vfo_list"), std::string("VFOA VFOB MEM currVFO \0\n", 24));
  EXPECT_EQ(ask(id, "+\\get_vfo_list"), "get_vfo_list:\nVFOs: VFOA VFOB MEM currVFO \x01\nRPRT 0\n");
  EXPECT_EQ(ask(id, ";\\get_vfo_list"), "get_vfo_list:;VFOs: VFOA VFOB MEM currVFO \x01\nRPRT 0\n");
  EXPECT_EQ(ask(id, "\\set_vfo_opt 1\n+\\get_vfo_list"),
            "RPRT 0\nget_vfo_list: currVFO\nVFOs: VFOA VFOB MEM currVFO \x01\nRPRT 0\n");
}

TEST_F(ControlPortTest, QuitEndsTheSessionAfterItsAnswer) {
  for (const char* quit : {"q", "Q", "\\quit"}) {
    SessionId id = connect();
    control::receive(station(), id, std::string(quit) + "\nf\n");
    run_loop(1000);
    EXPECT_EQ(take(id), "RPRT 0\n") << quit;
    EXPECT_TRUE(control::finished(station(), id)) << quit;
    EXPECT_FALSE(control::wants_input(station(), id));
    control::close_session(station(), id);
  }
  EXPECT_EQ(control::open_sessions(station()), 0);
}

// ---- what a set does is what the same command of the language does

TEST_F(ControlPortTest, SetsPutTheLanguagesOwnBytesOnTheWire) {
  struct Case {
    const char* line;
    const char* command;
  };
  // clang-format off
  const Case cases[] = {
      {"F 14250000", "FREQ=14.250.00"}, {"F 144250000", "FREQ=144.250.00"}, {"F 1800010", "FREQ=1.800.01"},
      {"M USB 2400", "MODE=USB"},        {"V VFOB", "VFO=B"},                {"E 12", "MEMO=12"},
  };
  // clang-format on
  SessionId id = connect();
  for (const Case& c : cases) {
    take_heard();
    control::receive(station(), id, std::string(c.line) + "\n");
    control::serve_control_port(station());
    machine().wait_us(500000);
    std::vector<uint8_t> remote = take_heard();
    command(c.command);
    machine().wait_us(500000);
    EXPECT_EQ(remote, take_heard()) << c.line;
    EXPECT_EQ(take(id), "RPRT 0\n") << c.line;
  }
}

TEST_F(ControlPortTest, FrequencyTextsTheLanguageCannotTakeAreRefused) {
  struct Case {
    const char* model;
    const char* hz;
    const char* command;  // "" refused
  };
  // clang-format off
  const Case cases[] = {
      {"IC-271", "10", "FREQ=0.000.01"},          {"IC-271", "999999990", "FREQ=999.999.99"},
      {"IC-271", "14250000.000000", "FREQ=14.250.00"}, {"IC-271", "9", ""},
      {"IC-271", "1000000000", ""},                {"IC-271", "14250001", "FREQ=14.250.00"},
      {"IC-271", "14250004.9", "FREQ=14.250.00"},  {"IC-271", "14250005", "FREQ=14.250.01"},
      {"IC-271", "999999994", ""}, {"IC-271", "999999995", ""},
      {"IC-271", "+14250000", "FREQ=14.250.00"},   {"IC-271", "1.425e7", "FREQ=14.250.00"},
      {"IC-271", "", ""},                           {"IC-271", "99999999999999999999", ""},
      {"IC-271", " 14250000", ""},                  {"IC-271", "14250000 ", ""},
      {"IC-271", "inf", ""},                        {"IC-271", "-14250000", ""},
      {"IC-735", "99999990", "FREQ=99.999.99"},     {"IC-735", "100000000", ""},
      {"Paragon", "100000000", ""},                 {"TS-440", "439000000", "FREQ=439.000.00"},
      {"FT-990", "999999990", "FREQ=999.999.99"},
  };
  // clang-format on
  for (const Case& c : cases) {
    use_radio(c.model);
    // The frequency the FREQ command names, or none.
    std::optional<Frequency> set = control::frequency_of_request(station(), c.hz);
    if (*c.command == '\0') {
      EXPECT_FALSE(set.has_value()) << c.model << " " << c.hz;
      continue;
    }
    Parsed<Frequency> command = parse_frequency(c.command + std::strlen("FREQ="));
    ASSERT_TRUE(command) << c.command;
    ASSERT_TRUE(set.has_value()) << c.model << " " << c.hz;
    EXPECT_EQ(*set, command.value) << c.model << " " << c.hz;
  }
}

// A get of the frequency answers the Reading's hertz, never its display
// text, which from 100 MHz on has room for the hundreds of hertz only.
TEST_F(ControlPortTest, FrequencyGetAnswersTheReadingsHertz) {
  auto get_freq = [this] {
    std::deque<control::Request> requests;
    control::parse_line("f", requests);
    std::string out;
    control::answer(station(), requests.front(), out);
    return out;
  };
  struct Case {
    const char* name;
    std::optional<FrequencyDigits> digits;  // none: the radio did not say
    const char* answer;
  };
  FrequencyDigits garbled = digits_of(14250000, {});
  garbled.at(4) = 'A';
  const Case cases[] = {
      {"BelowHundredMHz", digits_of(14250000, {}), "14250000\n"},
      {"BelowTenMHz", digits_of(7050100, {}), "7050100\n"},
      {"TensOfHertzFromHundredMHz", digits_of(144250050, {}), "144250050\n"},
      {"ToTheHertz", digits_of(14250007, {}), "14250007\n"},
      {"NotSaid", std::nullopt, "RPRT -5\n"},
      {"Zero", digits_of(0, {}), "RPRT -5\n"},
      {"NotDecimal", garbled, "RPRT -5\n"},
  };
  for (const Case& c : cases) {
    Reading r;
    if (c.digits) put_frequency(r, *c.digits);
    r.mode = ReportedMode::usb;
    take_reading(station(), r, kAllParts);
    set_text(station().radio.freq_text, "         ");
    EXPECT_EQ(get_freq(), c.answer) << c.name;
  }
}

// ---- the radio's own answers, across the families

struct Model {
  const char* name;
};
std::ostream& operator<<(std::ostream& os, const Model& m) { return os << m.name; }

class EveryFamilyControl : public ControlPortTest, public ::testing::WithParamInterface<Model> {
 protected:
  EveryFamilyControl() { use_radio(GetParam().name); }
};

TEST_P(EveryFamilyControl, SetsTuneTheRadioAndGetsReadTheDisplay) {
  SessionId id = connect();
  run_loop(4500);
  EXPECT_EQ(ask(id, "V VFOB"), "RPRT 0\n");
  EXPECT_EQ(ask(id, "v"), "VFOB\n");
  EXPECT_EQ(radio().vfo(), 1);
  EXPECT_EQ(ask(id, "F 21305500"), "RPRT 0\n");
  EXPECT_EQ(ask(id, "f"), "21305500\n");
  EXPECT_EQ(radio().frequency_hz(), 21305500u);
  EXPECT_EQ(ask(id, "M CW 0"), "RPRT 0\n");
  EXPECT_EQ(ask(id, "m"), "CW\n500\n");
  EXPECT_EQ(radio().mode(), sim::Mode::cw);
  // The display shows what the client set.
  run_loop(4500);
  EXPECT_EQ(text_at(16, 32, 4), "CW  ");
  EXPECT_NE(std::string(station().radio.channel_text).find("VFO-B"), std::string::npos);
}

// A memory channel selected is the VFO in use until the radio is tuned,
// whether the radio tells it (polled) or not (a CI-V radio, from the
// command). The Paragon, which has no command to leave memory operation,
// tunes the channel itself.
TEST_P(EveryFamilyControl, MemoryChannelIsTheVfoUntilTuned) {
  SessionId id = connect();
  run_loop(4500);
  EXPECT_EQ(ask(id, "E 5"), "RPRT 0\n");
  EXPECT_EQ(ask(id, "v"), "MEM\n");
  EXPECT_EQ(ask(id, "e"), "5\n");
  EXPECT_EQ(ask(id, "F 14250000"), "RPRT 0\n");
  run_loop(4500);
  EXPECT_EQ(ask(id, "v"), std::string(GetParam().name) == "Paragon" ? "MEM\n" : "VFOA\n");
}

// A radio that goes quiet is not hidden behind the last values: every get
// of the radio's state times out until the first reply.
TEST_P(EveryFamilyControl, GetsTimeOutWhileTheRadioIsSilentAndAnswerWithTheFirstReply) {
  SessionId id = connect();
  run_loop(4500);
  const std::string gets = "f\nm\nv\ne\ns\ni\nx\n\\get_vfo_info VFOA\n\\get_rig_info\n";
  radio().faults.silent = true;
  run_loop(4500);
  EXPECT_EQ(ask(id, gets), "RPRT -5\nRPRT -5\nRPRT -5\nRPRT -5\nRPRT -5\nRPRT -5\nRPRT -5\nRPRT -5\nRPRT -5\n");
  EXPECT_EQ(ask(id, "+f"), "get_freq:\nRPRT -5\n");
  EXPECT_EQ(ask(id, "t\n\\get_powerstat"), "0\n1\n") << "what the radio is not asked for still answers";
  radio().faults.silent = false;
  run_loop(4500);
  EXPECT_EQ(ask(id, "f"), "14250000\n");
}

INSTANTIATE_TEST_SUITE_P(Models, EveryFamilyControl,
                         ::testing::Values(Model{"IC-271"}, Model{"TS-440"}, Model{"FT-990"}, Model{"FT-747"},
                                           Model{"Paragon"}),
                         [](const ::testing::TestParamInfo<Model>& info) {
                           std::string n = info.param.name;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// ---- a CI-V radio's answer to a set is the client's answer

struct AckCase {
  const char* name;
  bool refuses;  // the radio is an HF one: FA for a frequency of 6 m
  bool silent;
  const char* answer;
};
std::ostream& operator<<(std::ostream& os, const AckCase& c) { return os << c.name; }

class CivSetAnswer : public ControlPortTest, public ::testing::WithParamInterface<AckCase> {
 protected:
  CivSetAnswer() { use_radio("IC-271"); }
  sim::CivSim& civ() { return static_cast<sim::CivSim&>(radio()); }
};

TEST_P(CivSetAnswer, ReportedAsTheRadioAnswered) {
  SessionId id = connect();
  run_loop(1000);
  const std::string before = ask(id, "f");
  if (GetParam().refuses) civ().highest_hz = 30000000;
  radio().faults.silent = GetParam().silent;
  EXPECT_EQ(ask(id, "F 50100000"), GetParam().answer);
  radio().faults.silent = false;
  if (GetParam().silent) return;
  // What the radio refused is not what a get tells.
  EXPECT_EQ(ask(id, "f"), GetParam().refuses ? before : "50100000\n") << before;
}

INSTANTIATE_TEST_SUITE_P(Answers, CivSetAnswer,
                         ::testing::Values(AckCase{"Taken", false, false, "RPRT 0\n"},
                                           AckCase{"Refused", true, false, "RPRT -9\n"},
                                           AckCase{"Silent", false, true, "RPRT -5\n"}),
                         [](const ::testing::TestParamInfo<AckCase>& info) { return info.param.name; });

// The rig information block ends with the CRC-32 of what comes before it,
// which clients check: compared with Python's own.
TEST_F(ControlPortTest, TheRigInformationCarriesItsCrc) {
  SessionId id = connect();
  run_loop(1000);
  std::string info = ask(id, "\\get_rig_info");
  const std::string head = "VFO=Main Freq=14250000 Mode=USB Width=2400 RX=1 TX=1\nSplit=0 SatMode=0\nRig=IC-271\n";
  EXPECT_EQ(info.substr(0, head.size()), head);
  size_t crc = info.find("CRC=0x");
  ASSERT_NE(crc, std::string::npos) << info;
  EXPECT_EQ(info.substr(info.size() - 2), "\n\n");
  std::string block = info.substr(0, crc);
  std::filesystem::path file = dir() / "block";
  { std::ofstream(file, std::ios::binary) << block; }
  auto python = testing_support::run_shell(
      "/usr/bin/python3 -c 'import sys, zlib; print(\"CRC=0x%08x\" % zlib.crc32(open(sys.argv[1], \"rb\").read()))' " +
      file.string());
  if (python.status != 0) GTEST_SKIP() << "no /usr/bin/python3";
  EXPECT_EQ(info.substr(crc, info.size() - 1 - crc), python.output);
  EXPECT_EQ(ask(id, "+\\get_rig_info"), "get_rig_info:\n" + info + "RPRT 0\n");
}

// ---- the clients that speak the protocol themselves, replayed

// Gpredict: every second it reads the frequency, then sets the
// Doppler-shifted one to the hertz, written "%10.0f".
TEST_F(ControlPortTest, GpredictFollowsADopplerPassForSixtyCycles) {
  SessionId id = connect();
  run_loop(1000);
  long long rounded = 0;
  for (int cycle = 0; cycle < 60; ++cycle) {
    std::string f = ask(id, "f");
    if (rounded != 0) {
      EXPECT_EQ(f, std::to_string(rounded) + "\n") << "cycle " << cycle;
    }
    long long hz = 145800000 + 3417 - 113 * cycle;
    char line[32];
    std::snprintf(line, sizeof line, "F %10.0f", static_cast<double>(hz));
    EXPECT_EQ(ask(id, line), "RPRT 0\n") << line;
    rounded = (hz + 5) / 10 * 10;
    run_loop(1000);
  }
  EXPECT_EQ(radio().frequency_hz(), static_cast<uint64_t>(rounded));
}

// CQRLOG 2.5.2: its poll is three short commands on one line.
TEST_F(ControlPortTest, CqrlogPollsWithFmv) {
  SessionId id = connect();
  run_loop(1000);
  for (int poll = 0; poll < 5; ++poll) {
    EXPECT_EQ(ask(id, "fmv"), "14250000\nUSB\n2400\nVFOA\n") << "poll " << poll;
    run_loop(500);
  }
  EXPECT_EQ(ask(id, "F 7050000"), "RPRT 0\n");
  EXPECT_EQ(ask(id, "fmv"), "7050000\nUSB\n2400\nVFOA\n");
}

// A client that sends and closes at once (WaveLogGate, shell one-liners):
// what it sent is carried out all the same.
TEST_F(ControlPortTest, LinesSentBeforeTheClientEndedAreCarriedOut) {
  SessionId id = connect();
  run_loop(1000);
  control::receive(station(), id, "F 7050000\nM CW 0\nf\nF 1425");
  control::end_input(station(), id);
  EXPECT_FALSE(control::finished(station(), id));
  EXPECT_FALSE(control::wants_input(station(), id));
  run_loop(3000);
  EXPECT_EQ(take(id), "RPRT 0\nRPRT 0\n7050000\n") << "the line without its end is dropped";
  EXPECT_TRUE(control::finished(station(), id));
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
  EXPECT_EQ(radio().mode(), sim::Mode::cw);
}

// ---- the recorded clients (tests/clients/*.txt), replayed against every
// family: each answer complete and in step with its command

// One line a client sends and the lines it is answered with: each as the
// fixture writes it ("{n}" a number), or, after "<*", any lines up to one.
struct Expected {
  bool any_before = false;
  std::string line;
};
struct Sent {
  std::string line;
  std::vector<Expected> answer;
};
using Connection = std::vector<Sent>;

std::vector<Connection> read_client_fixture(const std::string& name) {
  std::ifstream in(std::string(TOVRIL_SOURCE_DIR) + "/tests/clients/" + name + ".txt");
  EXPECT_TRUE(in) << name;
  std::vector<Connection> connections;
  for (std::string line; std::getline(in, line);) {
    if (line == "--") {
      connections.emplace_back();
    } else if (line.rfind("> ", 0) == 0) {
      connections.back().push_back({line.substr(2), {}});
    } else if (line.rfind("<* ", 0) == 0) {
      connections.back().back().answer.push_back({true, line.substr(3)});
    } else if (line.rfind("< ", 0) == 0) {
      connections.back().back().answer.push_back({false, line.substr(2)});
    } else {
      EXPECT_TRUE(line.empty() || line[0] == '#') << name << ": " << line;
    }
  }
  return connections;
}

// Whether a line is the fixture's, "{n}" standing for a run of digits.
bool matches(std::string_view line, std::string_view pattern) {
  constexpr std::string_view kNumber = "{n}";
  const size_t at = pattern.find(kNumber);
  if (at == std::string_view::npos) return line == pattern;
  if (line.substr(0, at) != pattern.substr(0, at)) return false;
  size_t digits = at;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  return digits > at && matches(line.substr(digits), pattern.substr(at + kNumber.size()));
}

// What is wrong with an answer: empty when it is the one expected, line
// for line.
std::string answer_fault(const std::string& got, const std::vector<Expected>& expected) {
  if (!got.empty() && got.back() != '\n') return "an answer without its line's end";
  std::vector<std::string> lines;
  std::istringstream split(got);
  for (std::string l; std::getline(split, l);) lines.push_back(l);
  size_t n = 0;
  for (const Expected& e : expected) {
    while (e.any_before && n < lines.size() && !matches(lines[n], e.line)) ++n;
    if (n == lines.size()) return "no line \"" + e.line + "\"";
    if (!matches(lines[n], e.line)) return "\"" + lines[n] + "\" for \"" + e.line + "\"";
    ++n;
  }
  if (n != lines.size()) return "a line more: \"" + lines[n] + "\"";
  return {};
}

struct ClientOnFamily {
  const char* client;
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const ClientOnFamily& c) { return os << c.client << " " << c.model; }

class RecordedClient : public ControlPortTest, public ::testing::WithParamInterface<ClientOnFamily> {
 protected:
  RecordedClient() {
    serial_ptt_line(station()) = serial_option::kRts;
    use_radio(GetParam().model);
  }
};

TEST_P(RecordedClient, RunsWithEveryAnswerInStep) {
  run_loop(4500);
  int connection = 0;
  for (const Connection& c : read_client_fixture(GetParam().client)) {
    SessionId id = connect();
    ++connection;
    for (const Sent& s : c) {
      const std::string got = ask(id, s.line);
      const std::string fault = answer_fault(got, s.answer);
      EXPECT_EQ(fault, "") << "connection " << connection << ", line \"" << s.line << "\" answered:\n" << got;
      if (!fault.empty()) return;
    }
    control::close_session(station(), id);
  }
  EXPECT_FALSE(radio().rts()) << "every client that keyed unkeyed";
}

constexpr const char* kRecordedClients[] = {"wsjtx", "wsjtx_split", "jtdx",   "fldigi",     "qlog",
                                            "gpredict", "cqrlog", "not1mm", "waveloggate"};
constexpr const char* kFamilies[] = {"IC-271", "TS-440", "FT-757", "FT-990"};

std::vector<ClientOnFamily> clients_on_families() {
  std::vector<ClientOnFamily> all;
  for (const char* client : kRecordedClients) {
    for (const char* model : kFamilies) all.push_back({client, model});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(OnEveryFamily, RecordedClient, ::testing::ValuesIn(clients_on_families()),
                         [](const ::testing::TestParamInfo<ClientOnFamily>& info) {
                           std::string n = std::string(info.param.client) + "_" + info.param.model;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// ---- PTT on a modem control line of the radio's port, seen as the lines
// the radio's side of the UART gets

TEST_F(ControlPortTest, WithoutAPttLineTheTransmitterIsNotKeyed) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_EQ(ask(id, "T 1"), "RPRT -11\n");
  EXPECT_EQ(ask(id, "t"), "0\n");
  EXPECT_TRUE(radio().rts() && radio().dtr()) << "both lines on, as the family has them";
  EXPECT_NE(control::dump_state(station()).find("\nptt_type=0x0\n"), std::string::npos);
}

struct PttLine {
  const char* name;
  uint16_t option;
};
std::ostream& operator<<(std::ostream& os, const PttLine& l) { return os << l.name; }

class PttControl : public ControlPortTest, public ::testing::WithParamInterface<PttLine> {
 protected:
  PttControl() {
    serial_ptt_line(station()) = GetParam().option;
    use_radio("IC-271");
  }
  bool keyed() { return GetParam().option == serial_option::kRts ? radio().rts() : radio().dtr(); }
  bool other_line() { return GetParam().option == serial_option::kRts ? radio().dtr() : radio().rts(); }
};

TEST_P(PttControl, TKeysAndUnkeysOnTheNamedLineAndTheStatusRowShowsIt) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_FALSE(keyed()) << "off at rest";
  EXPECT_TRUE(other_line()) << "the other line as the family has it";
  EXPECT_NE(control::dump_state(station()).find("\nptt_type=0x1\n"), std::string::npos);
  EXPECT_EQ(ask(id, "T 1"), "RPRT 0\n");
  EXPECT_TRUE(keyed());
  EXPECT_EQ(ask(id, "t"), "1\n");
  EXPECT_EQ(ask(id, "+t"), "get_ptt:\nPTT: 1\nRPRT 0\n");
  run_loop(1000);
  EXPECT_EQ(text_at(15, 45, 2), "TX");
  EXPECT_EQ(ask(id, "T 0"), "RPRT 0\n");
  EXPECT_FALSE(keyed());
  EXPECT_EQ(ask(id, "t"), "0\n");
  run_loop(1000);
  EXPECT_EQ(text_at(15, 45, 2), "\xC4\xC4") << "the status box's line again";
  EXPECT_EQ(ask(id, "T 3"), "RPRT 0\n") << "PTT on data is the same line";
  EXPECT_TRUE(keyed());
  EXPECT_EQ(ask(id, "T 7"), "RPRT -1\n");
  EXPECT_TRUE(other_line());
}

TEST_P(PttControl, TheTransmitterIsUnkeyedWhenTheClientThatKeyedItGoes) {
  SessionId keyer = connect();
  SessionId other = connect();
  run_loop(1000);
  EXPECT_EQ(ask(keyer, "T 1"), "RPRT 0\n");
  control::close_session(station(), other);
  EXPECT_TRUE(keyed()) << "another client's going changes nothing";
  control::close_session(station(), keyer);
  EXPECT_FALSE(keyed()) << "unkeyed at once";
  // A client that closes its side with a set still waiting.
  SessionId closing = connect();
  EXPECT_EQ(ask(closing, "T 1"), "RPRT 0\n");
  control::receive(station(), closing, "F 7050000\n");
  control::end_input(station(), closing);
  EXPECT_FALSE(keyed()) << "unkeyed when it closes, before its last set is served";
  run_loop(1500);
  EXPECT_EQ(take(closing), "RPRT 0\n");
}

TEST_P(PttControl, TheTransmitTimeOutUnkeys) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_EQ(ask(id, "T 1"), "RPRT 0\n");
  run_loop(170000);
  EXPECT_EQ(ask(id, "T 1"), "RPRT 0\n") << "keyed again: the time-out starts again";
  run_loop(175000);
  EXPECT_TRUE(keyed());
  run_loop(10000);
  EXPECT_FALSE(keyed()) << "180 s after the last T 1";
  EXPECT_EQ(ask(id, "t"), "0\n");
  set_transmit_timeout(station(), 5000000);
  EXPECT_EQ(ask(id, "T 1"), "RPRT 0\n");
  run_loop(6000);
  EXPECT_FALSE(keyed()) << "a time-out set otherwise";
}

// Another station on the same machine keys its own transmitter: its owner
// and its time-out are its own, and a time-out still to come goes with it.
TEST_P(PttControl, AnotherStationsTransmitterIsItsOwn) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_EQ(ask(id, "T 1"), "RPRT 0\n");
  {
    Station other(machine());
    set_transmit_timeout(other, 1000000);
    set_transmit(other, true, id);
    release_transmit(other, id);
    EXPECT_TRUE(keyed()) << "the other station's owner went, not this one's";
    set_transmit(other, true, id);
  }
  run_loop(2000);
  EXPECT_TRUE(keyed()) << "the time-out of a station gone ran for nobody";
}

TEST_P(PttControl, ClosingThePortUnkeys) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_EQ(ask(id, "T 1"), "RPRT 0\n");
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  EXPECT_FALSE(keyed());
}

INSTANTIATE_TEST_SUITE_P(Lines, PttControl,
                         ::testing::Values(PttLine{"rts", serial_option::kRts}, PttLine{"dtr", serial_option::kDtr}),
                         [](const ::testing::TestParamInfo<PttLine>& info) { return std::string(info.param.name); });

// ---- split: the transmit frequency tuned around the keying, where the
// program keys the transmitter

// The radio's PTT line and frequency, sampled every 100 us of the station's
// clock: each change of the pair, in order.
class SplitSampling : public ControlPortTest {
 protected:
  SplitSampling() { serial_ptt_line(station()) = serial_option::kRts; }
  ~SplitSampling() override { stop_sampling(); }

 public:
  struct Sample {
    bool keyed;
    uint64_t hz;
    bool operator==(const Sample&) const = default;
  };

 protected:
  void start_sampling() {
    samples_.clear();
    sample();
  }
  void stop_sampling() {
    if (sampler_ != 0) machine().cancel(sampler_);
    sampler_ = 0;
  }
  // The pair now, where it has changed.
  void note_sample() {
    Sample now{radio().rts(), radio().frequency_hz()};
    if (samples_.empty() || !(samples_.back() == now)) samples_.push_back(now);
  }
  std::vector<Sample> samples_;

 private:
  void sample() {
    note_sample();
    sampler_ = machine().schedule_in(100, [this] { sample(); });
  }
  pc::EventId sampler_ = 0;
};

std::ostream& operator<<(std::ostream& os, const std::vector<SplitSampling::Sample>& samples) {
  for (const auto& s : samples) os << (s.keyed ? "TX " : "RX ") << s.hz << "; ";
  return os;
}

class SplitTest : public SplitSampling, public ::testing::WithParamInterface<Model> {
 protected:
  SplitTest() { use_radio(GetParam().name); }
};

// Gpredict's duplex loop in VFO mode (gtk-rig-ctrl.c: setup_split, then
// exec_rx_cycle and exec_duplex_tx_cycle every cycle): the uplink it gives
// with I is where the radio transmits, tuned before the line goes up and
// back to the downlink after it drops.
TEST_P(SplitTest, GpredictsDuplexLoopTunesTheUplinkAtKeyDown) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_EQ(ask(id, "\\set_vfo_opt 1"), "RPRT 0\n");
  EXPECT_EQ(ask(id, "\\chk_vfo"), "1\n");
  EXPECT_EQ(ask(id, "S VFOA 1 VFOB"), "RPRT 0\n");
  long long down = 0, up = 0;
  for (int cycle = 0; cycle < 5; ++cycle) {
    down = 145800000 + 3000 - 110 * cycle;
    up = 435100000 - 9000 + 330 * cycle;
    char line[64];
    EXPECT_EQ(ask(id, "f currVFO"), (cycle == 0 ? "14250000" : std::to_string(down + 110)) + "\n");
    std::snprintf(line, sizeof line, "F currVFO %10.0f", static_cast<double>(down));
    EXPECT_EQ(ask(id, line), "RPRT 0\n") << line;
    EXPECT_EQ(ask(id, "f currVFO"), std::to_string(down) + "\n");
    std::snprintf(line, sizeof line, "I VFOA %10.0f", static_cast<double>(up));
    EXPECT_EQ(ask(id, line), "RPRT 0\n") << line;
    EXPECT_EQ(ask(id, "i currVFO"), std::to_string(up) + "\n");
    EXPECT_FALSE(radio().rts()) << "nothing keyed";
    EXPECT_EQ(radio().frequency_hz(), static_cast<uint64_t>(down)) << "the uplink is not tuned before key-down";
    run_loop(1000);
  }
  EXPECT_EQ(ask(id, "s currVFO"), "1\nVFOB\n");
  take_heard();
  start_sampling();
  EXPECT_EQ(ask(id, "T currVFO 1"), "RPRT 0\n");
  const std::vector<uint8_t> key_down = take_heard();
  EXPECT_EQ(ask(id, "f currVFO"), std::to_string(down) + "\n") << "the receive frequency while transmitting";
  EXPECT_EQ(ask(id, "i currVFO"), std::to_string(up) + "\n");
  EXPECT_EQ(ask(id, "T currVFO 0"), "RPRT 0\n");
  stop_sampling();
  const std::vector<Sample> expected = {{false, static_cast<uint64_t>(down)},
                                        {false, static_cast<uint64_t>(up)},
                                        {true, static_cast<uint64_t>(up)},
                                        {false, static_cast<uint64_t>(up)},
                                        {false, static_cast<uint64_t>(down)}};
  EXPECT_EQ(samples_, expected) << samples_;
  EXPECT_FALSE(key_down.empty()) << "the uplink's set is on the wire at key-down";
  EXPECT_EQ(ask(id, "f currVFO"), std::to_string(down) + "\n");
}

// A transmitter unkeyed without T 0 (its client gone, its time-out) goes
// back to the receive frequency and mode at the next pass of the main loop.
TEST_P(SplitTest, AnUnkeyingWithoutTZeroReturnsToReceive) {
  SessionId keyer = connect();
  SessionId other = connect();
  run_loop(1000);
  EXPECT_EQ(ask(other, "S 1 VFOB\nI 14255000\nX CW 500"), "RPRT 0\nRPRT 0\nRPRT 0\n");
  EXPECT_EQ(ask(other, "s\ni\nx"), "1\nVFOB\n14255000\nCW\n500\n");
  EXPECT_EQ(ask(keyer, "T 1"), "RPRT 0\n");
  EXPECT_EQ(radio().frequency_hz(), 14255000u);
  EXPECT_EQ(radio().mode(), sim::Mode::cw);
  EXPECT_EQ(ask(other, "f\nm"), "14250000\nUSB\n2400\n") << "the receive values while transmitting";
  control::close_session(station(), keyer);
  EXPECT_FALSE(radio().rts());
  run_loop(500);
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  // The transmit time-out.
  set_transmit_timeout(station(), 2'000'000);
  EXPECT_EQ(ask(other, "T 1"), "RPRT 0\n");
  EXPECT_EQ(radio().frequency_hz(), 14255000u);
  run_loop(2500);
  EXPECT_FALSE(radio().rts());
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  EXPECT_EQ(ask(other, "S 0 VFOA\ns"), "RPRT 0\n0\nVFOA\n");
  EXPECT_EQ(ask(other, "T 1"), "RPRT 0\n");
  EXPECT_EQ(radio().frequency_hz(), 14250000u) << "split off: no retune";
}

INSTANTIATE_TEST_SUITE_P(TwoVfos, SplitTest, ::testing::Values(Model{"IC-271"}, Model{"TS-440"}),
                         [](const ::testing::TestParamInfo<Model>& info) {
                           std::string n = info.param.name;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// ---- split at the program's end: the radio is left where it receives

// A radio, with the frame that tunes it back to 14.250.00.
struct SplitRadio {
  const char* name;
  std::vector<uint8_t> receive_frame;
};

std::ostream& operator<<(std::ostream& os, const SplitRadio& r) { return os << r.name; }

// How the program is ended: in the display, in the plain lines, by a signal
// to the service.
struct Ending {
  const char* name;
  bool lines;
  bool headless;
  void (*end)(pc::Machine& machine);
  int status;
};
std::ostream& operator<<(std::ostream& os, const Ending& e) { return os << e.name; }

constexpr Ending kEndings[] = {
    {"Esc", false, false, [](pc::Machine& m) { m.keyboard().push({27, 1}); }, 0},
    {"Quit", true, false, [](pc::Machine& m) { m.line_input().push("quit"); }, 0},
    {"CtrlD", true, false, [](pc::Machine& m) { m.line_input().close(); }, 0},
    {"SigTerm", false, true, [](pc::Machine& m) { m.note_signal(SIGTERM); }, 128 + SIGTERM},
};

class SplitAtTheEndTest : public SplitSampling, public ::testing::WithParamInterface<std::tuple<SplitRadio, Ending>> {
 protected:
  SplitAtTheEndTest() {
    // Start-up opens the port, for the model the settings file names.
    use_radio(std::get<0>(GetParam()).name, false);
    EXPECT_TRUE(save_settings(station()));
  }
  const Ending& ending() const { return std::get<1>(GetParam()); }

  // What the radio had heard, and whether it was keyed, as the program
  // began to end.
  struct AtExit {
    size_t heard = 0;
    bool keyed = false;
  };
  // Runs the whole program: at 1 s a client sends `lines`, at 4 s the
  // program is ended. Returns its exit status.
  int run_to_the_end(const std::string& lines, AtExit& at_exit) {
    machine().schedule_in(1'000'000, [this, lines] {
      control::receive(station(), control::open_session(station()), lines);
      start_sampling();
    });
    machine().schedule_in(4'000'000, [this, &at_exit] {
      // Run before start-up's own handler, which was registered first.
      machine().dos().at_exit([this, &at_exit] { at_exit = {radio().heard().size(), radio().rts()}; });
      ending().end(machine());
    });
    RunOptions options;
    options.host.headless = ending().headless;
    if (ending().lines) options.lines = LineVerbosity::normal;
    const int status = run_program({}, options);
    stop_sampling();
    note_sample();
    return status;
  }
  std::vector<uint8_t> heard_since(size_t from) {
    const std::vector<uint8_t>& h = radio().heard();
    return {h.begin() + static_cast<std::ptrdiff_t>(std::min(from, h.size())), h.end()};
  }
};

// Keyed for split when the program ends: the line drops first, then the
// radio is tuned back to the receive frequency, before the port closes.
TEST_P(SplitAtTheEndTest, AKeyedSplitIsTunedBackToReceiveAfterTheLineDrops) {
  AtExit at_exit;
  EXPECT_EQ(run_to_the_end("S 1 VFOB\nI 14255000\nT 1\n", at_exit), ending().status);
  EXPECT_TRUE(at_exit.keyed) << "keyed until the end";
  const std::vector<Sample> expected = {
      {false, 14250000}, {false, 14255000}, {true, 14255000}, {false, 14255000}, {false, 14250000}};
  EXPECT_EQ(samples_, expected) << samples_;
  // The last bytes on the wire; before them, where a signal cut a frame of
  // the poll short, the rest of that frame.
  const std::vector<uint8_t> sent = heard_since(at_exit.heard);
  const std::vector<uint8_t>& frame = std::get<0>(GetParam()).receive_frame;
  ASSERT_GE(sent.size(), frame.size()) << samples_;
  EXPECT_EQ(std::vector<uint8_t>(sent.end() - static_cast<std::ptrdiff_t>(frame.size()), sent.end()), frame);
  EXPECT_EQ(station().radio.port, nullptr);
}

// Where split never tuned the radio, the end sends nothing: split on but
// never keyed, or keyed with split off (the line drops as the port closes).
TEST_P(SplitAtTheEndTest, NothingIsSentAtTheEndWhereSplitWasNeverKeyed) {
  AtExit at_exit;
  EXPECT_EQ(run_to_the_end("S 1 VFOB\nI 14255000\n", at_exit), ending().status);
  EXPECT_EQ(heard_since(at_exit.heard), std::vector<uint8_t>{});
  const std::vector<Sample> expected = {{false, 14250000}};
  EXPECT_EQ(samples_, expected) << samples_;
}

TEST_P(SplitAtTheEndTest, NothingIsSentAtTheEndOfAKeyingWithSplitOff) {
  AtExit at_exit;
  EXPECT_EQ(run_to_the_end("I 14255000\nT 1\n", at_exit), ending().status);
  EXPECT_TRUE(at_exit.keyed);
  EXPECT_EQ(heard_since(at_exit.heard), std::vector<uint8_t>{});
  const std::vector<Sample> expected = {{false, 14250000}, {true, 14250000}, {false, 14250000}};
  EXPECT_EQ(samples_, expected) << samples_;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SplitAtTheEndTest,
    ::testing::Combine(::testing::Values(SplitRadio{"IC-271", {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD}},
                                         SplitRadio{"TS-440", {'F', 'A', '0', '0', '0', '1', '4', '2', '5', '0', '0', '0', '0', ';'}}),
                       ::testing::ValuesIn(kEndings)),
    [](const ::testing::TestParamInfo<std::tuple<SplitRadio, Ending>>& info) {
      std::string n = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
      for (char& c : n) {
        if (c == '-') c = '_';
      }
      return n;
    });

// A signal that comes while the end tunes back (a second SIGTERM) cuts
// the frames short, but the port is closed and the line down all the same.
TEST_F(SplitSampling, ASignalWhileTuningBackStillClosesThePort) {
  use_radio("IC-271", false);
  machine().schedule_in(1'000'000, [this] {
    control::receive(station(), control::open_session(station()), "S 1 VFOB\nI 14255000\nT 1\n");
  });
  machine().schedule_in(4'000'000, [this] {
    machine().dos().at_exit([this] { machine().note_signal(SIGTERM); });
    machine().keyboard().push({27, 1});
  });
  EXPECT_EQ(run_program({}), 128 + SIGTERM);
  EXPECT_EQ(station().radio.port, nullptr);
  EXPECT_FALSE(radio().rts());
}

// Without a PTT line, or on a receiver with one VFO, split is not to be had.
TEST_F(ControlPortTest, SplitStaysRefusedWithoutAPttLineOrASecondVfo) {
  const struct {
    const char* model;
    uint16_t ptt_line;
  } cases[] = {{"IC-271", 0}, {"IC-R7000", serial_option::kRts}};
  for (const auto& c : cases) {
    serial_ptt_line(station()) = c.ptt_line;
    use_radio(c.model);
    SessionId id = connect();
    run_loop(1000);
    EXPECT_EQ(ask(id, "S 1 VFOB\nI 14075000\nX USB 2400\nS 0 VFOA\ns"), "RPRT -11\nRPRT -11\nRPRT -11\nRPRT 0\n0\nVFOA\n")
        << c.model;
    control::close_session(station(), id);
  }
}

// ---- sharing adds no traffic and waits on nobody

TEST_F(ControlPortTest, GetsAddNoTrafficToTheRadioLine) {
  run_loop(1000);
  take_heard();
  run_loop(10000);
  size_t alone = take_heard().size();
  std::vector<SessionId> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(connect());
  // Each client asks again as soon as it has its answer.
  for (int step = 0; step < 200; ++step) {
    machine().schedule_in(step * 50000ULL, [this, &clients] {
      for (SessionId id : clients) {
        if (control::output(station(), id).empty()) {
          control::receive(station(), id, "f\nm\nv\n");
        } else {
          control::sent(station(), id, control::output(station(), id).size());
        }
      }
    });
  }
  run_loop(10000);
  size_t shared = take_heard().size();
  // The same polls, give or take the one the window boundary cuts.
  EXPECT_NEAR(static_cast<double>(shared), static_cast<double>(alone), 12.0);
  for (SessionId id : clients) EXPECT_TRUE(control::wants_input(station(), id));
}

// A get right after a set of frequency or mode is answered at once with
// what the set sent; after another VFO was chosen, whose frequency only the
// radio knows, it waits for the next poll.
TEST_F(ControlPortTest, AGetAfterASetAnswersWithWhatItSentOrAfterTheNextPoll) {
  SessionId setter = connect();
  SessionId reader = connect();
  run_loop(1000);
  control::receive(station(), setter, "F 7050000\nM CW 500\n");
  control::serve_control_port(station());
  control::serve_control_port(station());
  EXPECT_EQ(take(setter), "RPRT 0\nRPRT 0\n");
  control::receive(station(), reader, "f\nm\n");
  EXPECT_EQ(take(reader), "7050000\nCW\n500\n");
  control::receive(station(), setter, "V VFOB\n");
  control::serve_control_port(station());
  EXPECT_EQ(take(setter), "RPRT 0\n");
  control::receive(station(), reader, "f\n");
  control::serve_control_port(station());
  EXPECT_EQ(take(reader), "") << "the texts still show VFO A";
  run_loop(1500);
  EXPECT_EQ(take(reader), "7050000\n");
}

// A set of the VFO that comes while a poll is under way makes that poll
// start over after it: the get after the set is answered by the next poll
// to end, well inside the 500 ms a NET rigctl client waits, wherever in
// the poll the set came.
TEST_F(ControlPortTest, AGetAfterAVfoSetWaitsForOnePollWhereverTheSetCame) {
  tune_vfo_b(3550000);
  SessionId id = connect();
  run_loop(1000);
  uint64_t worst_us = 0;
  for (int k = 0; k < 24; ++k) {
    const char* vfo = k % 2 == 0 ? "VFOB" : "VFOA";
    machine().schedule_in(17000u * static_cast<unsigned>(k),
                          [this, id, vfo] { control::receive(station(), id, std::string("V ") + vfo + "\n"); });
    run_until([this, id] { return !control::output(station(), id).empty(); }, 5000);
    EXPECT_EQ(take(id), "RPRT 0\n");
    control::receive(station(), id, "f\n");
    const uint64_t asked_us = machine().now_us();
    run_until([this, id] { return !control::output(station(), id).empty(); }, 5000);
    worst_us = std::max(worst_us, machine().now_us() - asked_us);
    EXPECT_EQ(take(id), k % 2 == 0 ? "3550000\n" : "14250000\n") << vfo;
  }
  EXPECT_LT(worst_us, 500000u);
}

TEST_F(ControlPortTest, GetsAreAnsweredAtOnceWhileThePollIsRecent) {
  SessionId id = connect();
  run_loop(1000);
  std::string at_once;
  // In the middle of the next poll's wait.
  machine().schedule_in(100000, [&] {
    control::receive(station(), id, "f\n+\\get_powerstat\n");
    at_once = take(id);
  });
  run_loop(1000);
  EXPECT_EQ(at_once, "14250000\nget_powerstat:\nPower Status: 1\nRPRT 0\n");
}

TEST_F(ControlPortTest, SetsWaitForTheMainLoopEvenWhileThePollWaits) {
  const Exchange sets[] = {
      {"F 7050000", "RPRT 0\n"},
      {"+M CW 500", "set_mode: CW 500\nRPRT 0\n"},
      {"\\set_vfo VFOB", "RPRT 0\n"},
      {"E 12", "RPRT 0\n"},
  };
  SessionId id = connect();
  run_loop(1000);
  for (const Exchange& e : sets) {
    std::string at_once = "not asked";
    // In the middle of a poll's wait: the bus is the poll's until it ends.
    machine().schedule_in(100000, [&] {
      control::receive(station(), id, std::string(e.line) + "\n");
      at_once = take(id);
    });
    run_loop(1000);
    EXPECT_EQ(at_once, "") << e.line;
    EXPECT_EQ(take(id), e.answer) << e.line;
  }
  EXPECT_TRUE(radio().memory_mode());
  EXPECT_EQ(radio().channel(), 12);
}

// While a window is open the display does not poll: a get is answered at
// once from the last poll, however long ago.
TEST_F(ControlPortTest, GetsAnswerAtOnceFromTheLastPollHoweverOld) {
  SessionId id = connect();
  run_loop(1000);
  radio().set_frequency_hz(7050000);
  machine().wait_us(3000000);
  control::receive(station(), id, "f\nt\n");
  EXPECT_EQ(take(id), "14250000\n0\n");
  run_loop(1000);
  EXPECT_EQ(ask(id, "f"), "7050000\n");
}

TEST_F(ControlPortTest, ASilentRadioAnswersGetsWithATimeout) {
  radio().faults.silent = true;
  SessionId id = connect();
  run_loop(1500);
  EXPECT_EQ(ask(id, "f"), "RPRT -5\n");
  EXPECT_EQ(ask(id, "+m"), "get_mode:\nRPRT -5\n");
  // Sets still run, and the gets after them do not wait for ever.
  control::receive(station(), id, "F 7050000\nf\n");
  run_loop(8000);
  EXPECT_EQ(take(id), "RPRT -5\nRPRT -5\n") << "a set the radio does not answer is not reported done";
}

// ---- HTTP: a web page the operator opens can have the browser send a
// request to the port, with commands for its body

TEST_F(ControlPortTest, AnHttpRequestClosesTheConnectionWithNothingRun) {
  const char* requests[] = {
      // curl -X POST --data-binary $'F 7123000\n' http://127.0.0.1:4532/
      "POST / HTTP/1.1\r\nHost: 127.0.0.1:4532\r\nUser-Agent: curl/8.5.0\r\nAccept: */*\r\n"
      "Content-Length: 10\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\nF 7123000\n",
      // A page's fetch() with a text body that keys the transmitter.
      "POST /rig HTTP/1.1\r\nHost: localhost:4532\r\nOrigin: http://example.com\r\n"
      "Content-Type: text/plain\r\n\r\nT 1\nF 7123000\n",
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:4532\r\n\r\n",
      "GET /?F%207123000 HTTP/1.0\n\n",
      "OPTIONS * HTTP/1.1\r\n",
      "PUT /x HTTP/2\r\n\r\nF 7123000\n",
      "get /f http/1.1\r\n",
      // Lines of the protocol first, a header in the same packet.
      "F 7123000\nHost: 127.0.0.1:4532\r\n",
      "f\nV VFOB\nUser-Agent: Mozilla/5.0\r\n",
      "T 1\r\nOrigin: null\r\n",
  };
  SessionId other = connect();
  run_loop(1000);
  for (const char* request : requests) {
    SessionId id = connect();
    control::receive(station(), id, request);
    EXPECT_TRUE(control::finished(station(), id)) << request;
    run_loop(1000);
    EXPECT_EQ(take(id), "") << request;
    EXPECT_TRUE(control::finished(station(), id)) << request;
    EXPECT_EQ(radio().frequency_hz(), 14250000u) << request;
    EXPECT_EQ(radio().vfo(), 0) << request;
    EXPECT_FALSE(transmitting(station())) << request;
    control::close_session(station(), id);
  }
  EXPECT_EQ(ask(other, "F 7050000"), "RPRT 0\n") << "the other clients go on";
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
}

// Lines of the protocol that have a colon or the word HTTP in them are
// still its lines.
TEST_F(ControlPortTest, ProtocolLinesAreNoHttp) {
  for (const char* line :
       {"f", "F 14250000", "+\\get_freq", "\\set_mode USB 2400", "M ? 0", "fmv", ";\\get_mode", "\\dump_state",
        "\\chk_vfo", "l STRENGTH", "\\foo:bar", "F HTTP/1.1", ": x", "M USB HTTP/", "F  HTTP/1.1"}) {
    EXPECT_FALSE(control::is_http_line(line)) << line;
  }
}

// ---- bounded lines, vanishing clients

TEST_F(ControlPortTest, ALineOverTheLimitIsRefusedAndItsClientDropped) {
  SessionId id = connect();
  SessionId other = connect();
  control::receive(station(), id, std::string(control::kMaxLine, 'x'));
  EXPECT_FALSE(control::finished(station(), id)) << "a line of exactly the limit is still a line";
  control::receive(station(), id, "x");
  EXPECT_EQ(take(id), "RPRT -1\n");
  EXPECT_TRUE(control::finished(station(), id));
  control::receive(station(), id, "f\n");
  control::receive(station(), other, std::string(control::kMaxLine - 1, ' ') + "f\n");
  run_loop(1500);
  EXPECT_EQ(take(id), "");
  EXPECT_EQ(take(other), "14250000\n");
}

TEST_F(ControlPortTest, AClientThatGoesDuringItsSetLeavesNoAnswerForTheNext) {
  SessionId id = connect();
  run_loop(1000);
  control::receive(station(), id, "F 7050000\n");
  // Gone while the set's frame is on the wire; its place taken at once.
  SessionId newcomer = -1;
  machine().schedule_in(30000, [&] {
    control::close_session(station(), id);
    newcomer = control::open_session(station());
  });
  control::serve_control_port(station());
  run_loop(1000);
  EXPECT_EQ(newcomer, id) << "the freed place is the one taken";
  EXPECT_EQ(take(newcomer), "");
  EXPECT_EQ(radio().frequency_hz(), 7050000u) << "the set itself went through";
  EXPECT_EQ(ask(newcomer, "f"), "7050000\n");
}

TEST_F(ControlPortTest, ClientsThatDoNotReadHoldBackOnlyThemselves) {
  SessionId idle_reader = connect();
  SessionId other = connect();
  run_loop(1000);
  std::string many;
  for (int i = 0; i < 200; ++i) many += "\\dump_state\n";
  control::receive(station(), idle_reader, many);
  run_loop(1500);
  EXPECT_FALSE(control::wants_input(station(), idle_reader)) << "its requests wait: nothing more is read from it";
  EXPECT_LT(control::output(station(), idle_reader).size(), 20000u);
  EXPECT_EQ(ask(other, "f"), "14250000\n");
}

TEST_F(ControlPortTest, ThePlacesAreBoundedAndTheLongestSilentClientIsNamedToMakeRoom) {
  EXPECT_GE(control::kMaxSessions, 256);
  EXPECT_EQ(control::longest_silent_session(station()), -1);
  std::vector<SessionId> ids;
  for (int i = 0; i < control::kMaxSessions; ++i) {
    ids.push_back(connect());
    machine().wait_us(1000);
  }
  EXPECT_EQ(control::open_session(station()), -1);
  EXPECT_EQ(control::longest_silent_session(station()), ids[0]);
  control::receive(station(), ids[0], "t\n");
  control::receive(station(), ids[1], "t\n");
  EXPECT_EQ(control::longest_silent_session(station()), ids[2]) << "a client that speaks is not silent";
  control::close_session(station(), ids[2]);
  EXPECT_EQ(control::open_session(station()), ids[2]);
  EXPECT_EQ(control::longest_silent_session(station()), ids[3]);
  // A batch run handed over is never taken for an idle client.
  for (SessionId id : ids) control::close_session(station(), id);
  SessionId batch = control::open_session(station(), control::Protocol::batch);
  EXPECT_GE(batch, 0);
  EXPECT_EQ(control::longest_silent_session(station()), -1);
}

// The time-out a client is told covers every set of every model, asked at
// any moment of the poll's cycle, whether the radio answers or not (a
// client that gave up would take the late answer for its next one).
class SlowestSet : public ControlPortTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowestSet, TheStateDumpsTimeoutCoversIt) {
  EXPECT_NE(control::dump_state(station()).find("\ntimeout=" + std::to_string(control::kAnswerTimeoutMs) + "\n"),
            std::string::npos);
  const char* sets[] = {"F 7050000", "M CW 0", "V VFOB", "E 12", "E 99", "F 14250000", "V VFOA", "M USB 0"};
  uint64_t slowest_us = 0;
  std::string slowest;
  for (const RadioModel& model : radio_models) {
    use_radio(model.name);
    radio().faults.silent = GetParam();
    SessionId id = connect();
    run_loop(1500);
    int k = 0;
    for (const char* set : sets) {
      // Spread over the cycle of the poll.
      machine().wait_us(137000ULL * static_cast<uint64_t>(k++));
      uint64_t asked = machine().now_us();
      // A CI-V radio answers each frame: one that does not was not set.
      const bool unanswered = GetParam() && radio_family(model.code) == Family::civ;
      EXPECT_EQ(ask(id, set), unanswered ? "RPRT -5\n" : "RPRT 0\n") << model.name << " " << set;
      uint64_t took = machine().now_us() - asked;
      if (took > slowest_us) {
        slowest_us = took;
        slowest = std::string(model.name) + " " + set;
      }
    }
    control::close_session(station(), id);
  }
  EXPECT_LT(slowest_us, static_cast<uint64_t>(control::kAnswerTimeoutMs) * 1000) << slowest;
}

INSTANTIATE_TEST_SUITE_P(Radio, SlowestSet, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Silent" : "Answering");
                         });

TEST_F(ControlPortTest, TheStateDumpDescribesTheRadioInUse) {
  use_radio("IC-735");
  std::string dump = control::dump_state(station());
  EXPECT_EQ(dump.substr(0, 6), "1\n2\n0\n");
  EXPECT_NE(dump.find("10.000000 99999990.000000 0x2f"), std::string::npos) << dump;
  EXPECT_EQ(dump.substr(dump.size() - 5), "done\n");
  use_radio("IC-271");
  EXPECT_NE(control::dump_state(station()).find("10.000000 999999990.000000 0x2f -1 -1 0x10000003 "),
            std::string::npos);
  use_radio("IC-R7000");
  EXPECT_NE(control::dump_state(station()).find(" 0x2f -1 -1 0x10000001 "), std::string::npos) << "no VFO B";
}

// The capability lines of the readable dump: what a client may set and get,
// with "set PTT" only where a line keys the transmitter, and the split sets
// only where that line keys a radio with two VFOs.
TEST_F(ControlPortTest, TheCapsDumpNamesWhatCanBeSetAndGot) {
  const struct {
    const char* model;
    uint16_t ptt_line;
    const char* set_ptt;
    const char* set_split;
  } cases[] = {{"IC-271", 0, "N", "N"},
               {"IC-271", serial_option::kRts, "Y", "Y"},
               {"IC-271", serial_option::kDtr, "Y", "Y"},
               {"IC-R7000", serial_option::kRts, "Y", "N"}};
  for (const auto& c : cases) {
    use_radio(c.model);
    serial_ptt_line(station()) = c.ptt_line;
    std::string can;
    std::istringstream dump(control::dump_caps(station()));
    for (std::string line; std::getline(dump, line);) {
      if (line.rfind("Can ", 0) == 0) can += line + "\n";
    }
    const std::string split = c.set_split;
    EXPECT_EQ(can, std::string("Can set Frequency:\tY\nCan get Frequency:\tY\nCan set Mode:\tY\nCan get Mode:\tY\n"
                               "Can set VFO:\tY\nCan get VFO:\tY\nCan set PTT:\t") +
                       c.set_ptt + "\nCan get PTT:\tY\nCan set Split Freq:\t" + split +
                       "\nCan get Split Freq:\tY\nCan set Split Mode:\t" + split +
                       "\nCan get Split Mode:\tY\nCan set Split VFO:\t" + split +
                       "\nCan get Split VFO:\tY\nCan get level:\tN\n"
                       "Can set Mem:\tY\nCan get Mem:\tY\nCan get Info:\tY\n")
        << c.model << " PTT line " << c.ptt_line;
  }
}

}  // namespace

// ---- batch runs handed over by another Tovril

namespace {

class BatchHandoverTest : public ControlPortTest {
 protected:
  // Hands the commands over as the other Tovril does and runs the loop
  // until the answer is complete.
  std::string hand_over(const std::vector<std::string>& commands) {
    SessionId id = control::open_session(station(), control::Protocol::batch);
    EXPECT_GE(id, 0);
    std::string request;
    for (const std::string& c : commands) request += c + "\n";
    control::receive(station(), id, request + "\n");
    run_until(
        [this, id] {
          return control::finished(station(), id) || control::output(station(), id).find('\0') != std::string::npos;
        },
        60000);
    std::string answer = take(id);
    control::close_session(station(), id);
    return answer;
  }
};

TEST_F(BatchHandoverTest, CommandsRunHereAndTheRunGetsItsOutputAndStatus) {
  run_loop(1000);
  EXPECT_EQ(hand_over({"FREQ=7.050.00", "mode=cw"}), std::string("\0"
                                                                 "0\n",
                                                                 3));
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
  EXPECT_EQ(radio().mode(), sim::Mode::cw);
  EXPECT_EQ(hand_over({"HELLO", "FREQ=7.060.00"}), std::string("ERROR! Unknown command: HELLO\n\a\0"
                                                               "1\n",
                                                               34));
  EXPECT_EQ(radio().frequency_hz(), 7060000u);
}

TEST_F(BatchHandoverTest, AnErrorEndsTheRunNotTheProgramRunningIt) {
  run_loop(1000);
  EXPECT_EQ(hand_over({"MODE=XYZ", "FREQ=7.050.00"}), std::string("ERROR! - Unknown mode\n\a\0"
                                                                  "1\n",
                                                                  26));
  EXPECT_EQ(radio().frequency_hz(), 14250000u) << "the commands after the error do not run";
  EXPECT_EQ(hand_over({"FREQ=14.25"}), std::string("ERROR! - Incomplete or invalid frequency\n\a\0"
                                                   "1\n",
                                                   45));
  // This program goes on: its loop still polls and serves.
  SessionId id = connect();
  EXPECT_EQ(ask(id, "f"), "14250000\n");
  EXPECT_EQ(output_.text(), "") << "nothing on this program's own output";
  EXPECT_EQ(display_.bells, 0) << "nor on its display";
}

TEST_F(BatchHandoverTest, ARunHandedToThePlainLinesReportsAsABatchRunToo) {
  run_loop(1000);
  AudienceScope lines(station(), Audience::plain_lines);  // as the plain-line front end runs
  EXPECT_EQ(hand_over({"MODE=XYZ"}), std::string("ERROR! - Unknown mode\n\a\0"
                                                 "1\n",
                                                 26));
  EXPECT_EQ(current_audience(station()), Audience::plain_lines) << "the front end's operator reads the errors again";
  EXPECT_EQ(display_.bells, 0);
}

TEST_F(BatchHandoverTest, TheRunEndsByConfirmingTheRadioUnlessToldNot) {
  run_loop(1000);
  radio().faults.silent = true;
  EXPECT_EQ(hand_over({"FREQ=7.050.00"}), std::string("ERROR! - No reply from radio\n\a\0"
                                                      "1\n",
                                                      33));
  EXPECT_EQ(hand_over({control::kNoVerify, "FREQ=7.050.00"}), std::string("\0"
                                                                          "0\n",
                                                                          3));
}

// --status handed over: the radio read here, the run given what its own
// read would have printed, and its status.
struct StatusCase {
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const StatusCase& c) { return os << c.model; }

class StatusHandoverTest : public BatchHandoverTest, public ::testing::WithParamInterface<StatusCase> {
 protected:
  StatusHandoverTest() { use_radio(GetParam().model); }
};

TEST_P(StatusHandoverTest, AnsweredFromARadioReadHere) {
  run_loop(1000);
  // At a second that is no multiple of 4, when an FT-990 or FT-1000 is not
  // asked: the read waits for one that is.
  while (machine().dos().time_of_day().second % 4 != 1) machine().wait_us(100000);
  std::string answer = hand_over({control::kReportStatus, "FREQ=21.305.50", "MODE=CW"});
  EXPECT_EQ(answer.rfind("21.305.50 CW", 0), 0u) << answer;
  size_t end = answer.find('\0');
  ASSERT_NE(end, std::string::npos) << answer;
  EXPECT_EQ(answer.find('\n'), end - 1) << "one line: " << answer;
  EXPECT_EQ(answer.substr(end), std::string("\0"
                                            "0\n",
                                            3));

  radio().faults.silent = true;
  EXPECT_EQ(hand_over({control::kReportStatus}), std::string("ERROR! - No reply from radio\n\a\0"
                                                             "1\n",
                                                             33));
  EXPECT_EQ(output_.text(), "") << "nothing on this program's own output";
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, StatusHandoverTest,
                         ::testing::Values(StatusCase{"IC-271"}, StatusCase{"TS-440"}, StatusCase{"FT-757"},
                                           StatusCase{"FT-1000"}, StatusCase{"Paragon"}),
                         [](const auto& info) {
                           std::string n = info.param.model;
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// Whenever in the display's poll it comes, a handed-over --status is
// answered within the time of one poll of a run's own (what a run that
// opens the port itself spends reading the radio): it takes the display's
// poll under way, or the one that has just ended.
class StatusHandoverTimeTest : public BatchHandoverTest, public ::testing::WithParamInterface<StatusCase> {
 protected:
  StatusHandoverTimeTest() { use_radio(GetParam().model); }
};

TEST_P(StatusHandoverTimeTest, AnsweredWithinOnePollWheneverItComes) {
  const uint64_t start_us = machine().now_us();
  poll_radio_status(station());
  const uint64_t one_poll_us = machine().now_us() - start_us;
  ASSERT_GT(one_poll_us, 0u);
  run_loop(1000);
  static SessionId id;
  static uint64_t came_us;
  for (uint64_t offset_us = 0; offset_us < 2 * one_poll_us; offset_us += 23000) {
    id = control::open_session(station(), control::Protocol::batch);
    machine().schedule_in(offset_us, [this] {
      came_us = machine().now_us();
      control::receive(station(), id, std::string(control::kReportStatus) + "\n\n");
    });
    run_until([this] { return came_us != 0 && control::output(station(), id).find('\0') != std::string::npos; }, 60000);
    const uint64_t waited_us = machine().now_us() - came_us;
    came_us = 0;
    std::string answer = take(id);
    control::close_session(station(), id);
    EXPECT_EQ(answer.rfind("14.250.00 USB", 0), 0u) << answer;
    EXPECT_LE(waited_us, one_poll_us) << "came " << offset_us / 1000 << " ms into the loop";
  }
}

INSTANTIATE_TEST_SUITE_P(FamiliesThatAskEveryPoll, StatusHandoverTimeTest,
                         ::testing::Values(StatusCase{"IC-271"}, StatusCase{"TS-440"}, StatusCase{"FT-757"},
                                           StatusCase{"Paragon"}),
                         [](const auto& info) {
                           std::string n = info.param.model;
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// What a handed-over run or a macro changes on the main screen's fixed
// parts shows at once: the callsign box, the colours of the frame.
struct RedrawCase {
  const char* name;
  std::vector<std::string> commands;
  bool by_macro;  // run by F6 from a macro file, else handed over
};
std::ostream& operator<<(std::ostream& os, const RedrawCase& c) { return os << c.name; }

class RedrawTest : public BatchHandoverTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawTest, TheMainScreenShowsWhatTheCommandsChanged) {
  const RedrawCase& c = GetParam();
  set_text(station().settings.callsign, "AA6A");
  run_loop(1000);
  ASSERT_EQ(text_at(5, 42, 6), "  AA6A");
  if (c.by_macro) {
    std::string text;
    for (const std::string& command : c.commands) text += command + "\n";
    write_file("CHANGE.TVX", text);
    machine().keyboard().push({0, key::kF6 - 128});
    machine().keyboard().push({key::kEnter, 0x1C});
  } else {
    // Handed over while the loop runs (each run of the loop here draws the
    // screen anew as it starts).
    SessionId id = control::open_session(station(), control::Protocol::batch);
    std::string request;
    for (const std::string& command : c.commands) request += command + "\n";
    control::receive(station(), id, request + "\n");
  }
  run_loop(2000);
  EXPECT_EQ(text_at(5, 42, 6), " K1ABC");
  EXPECT_EQ(attr(5, 42), station().settings.text_color);
  EXPECT_EQ(attr(3, 2), station().settings.text_color) << "cleared in the text colour";
  EXPECT_EQ(attr(2, 1), station().settings.border_color);
  EXPECT_EQ(attr(1, 1), station().settings.hilite_color);
  EXPECT_EQ(text_at(16, 23, 6), "IC-271") << "the status row is there at once";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RedrawTest,
    ::testing::Values(RedrawCase{"HandedOverCallsign", {"CALLSIGN=K1ABC"}, false},
                      RedrawCase{"MacroCallsign", {"CALLSIGN=K1ABC"}, true},
                      RedrawCase{"HandedOverColours",
                                 {"CALLSIGN=K1ABC", "TEXT_COLOR=YELLOW,BLUE", "BORDER_COLOR=LT.RED,BLUE"},
                                 false},
                      RedrawCase{"MacroColours", {"HILITE_COLOR=BLACK,CYAN", "CALLSIGN=K1ABC"}, true}),
    [](const ::testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

TEST_F(BatchHandoverTest, ARunThatNamesAnotherModelIsRefused) {
  run_loop(1000);
  EXPECT_EQ(
      hand_over({"RADIO=FT-990", "FREQ=7.050.00"}),
      std::string("\0"
                  "1\n",
                  3) +
          "tovril: the radio on this port is the IC-271 of the running Tovril: RADIO=FT-990 is not handed over\n");
  EXPECT_EQ(radio().frequency_hz(), 14250000u) << "nothing of the run ran";
  EXPECT_STREQ(station().settings.radio_name, "IC-271");
  EXPECT_EQ(hand_over({"radio=ic-271", "FREQ=7.050.00"}), std::string("\0"
                                                                      "0\n",
                                                                      3))
      << "naming the model in use is fine";
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
}

// A run for this radio at another line speed or bus address than this
// program's would set the radio where its owner meant another: refused as
// a run that names another model is; the same line is handed over.
TEST_F(BatchHandoverTest, ARunAtAnotherSpeedOrAddressIsRefused) {
  run_loop(1000);
  const struct {
    std::vector<std::string> line;
    std::string why;  // "" when handed over
  } cases[] = {
      {{"--baud-divisor=12"}, "runs at 1200 bit/s in the running Tovril: --baud=9600"},
      {{"--civ-address=2A"}, "is at CI-V address 20h in the running Tovril: --civ-address=2A"},
      {{"--baud-divisor=96", "--civ-address=58"}, "is at CI-V address 20h in the running Tovril: --civ-address=58"},
      {{"--baud-divisor=96", "--civ-address=20"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> run = c.line;
    run.push_back("FREQ=7.050.00");
    std::string answer = hand_over(run);
    if (c.why.empty()) {
      EXPECT_EQ(answer, std::string("\0"
                                    "0\n",
                                    3));
      EXPECT_EQ(radio().frequency_hz(), 7050000u);
    } else {
      EXPECT_EQ(answer, std::string("\0"
                                    "1\n",
                                    3) +
                            "tovril: the radio on this port " + c.why + " is not handed over\n");
      EXPECT_EQ(radio().frequency_hz(), 14250000u) << "nothing of the run ran: " << c.line.back();
    }
  }
}

// -v's line, as the run names its port and device, before the status.
TEST_F(BatchHandoverTest, AStatusRunKeepsItsDeviceLine) {
  run_loop(1000);
  const std::string line = std::string(control::kDeviceLine) + "COM1: /dev/serial/by-id/usb-radio";
  std::string answer = hand_over({control::kReportStatus, line});
  EXPECT_EQ(answer.rfind("COM1: /dev/serial/by-id/usb-radio\n14.250.00 USB\n", 0), 0u) << answer;
  EXPECT_EQ(hand_over({line, "FREQ=7.050.00"}), std::string("\0"
                                                            "0\n",
                                                            3))
      << "only with the status, as -v goes with --status";
}

TEST_F(BatchHandoverTest, ARunTooLargeIsRefused) {
  SessionId id = control::open_session(station(), control::Protocol::batch);
  std::string request;
  for (size_t i = 0; i <= control::kMaxBatchCommands; ++i) request += "CALLSIGN=W1AW\n";
  control::receive(station(), id, request);
  EXPECT_EQ(take(id), std::string("ERROR! - Too many commands\n\0"
                                  "1\n",
                                  30));
  EXPECT_TRUE(control::finished(station(), id));
}

}  // namespace

namespace {

// A window's wait for a key serves the clients between its passes: a get
// from the last poll, and a set run as the main screen's poll would run it.
// A get after a change of VFO waits for news of the radio, which no poll of
// the window brings: the radio is read for it, within one poll, and the
// get never answers the last poll's stale text.
TEST_F(ControlPortTest, ClientsAreServedWhileADialogIsOpen) {
  tune_vfo_b(3550000);
  SessionId id = connect();
  EXPECT_EQ(ask(id, "f"), "14250000\n");
  machine().keyboard().push({0, key::kF2 - 128});  // the frequency dialog
  machine().schedule_in(2000000, [this, id] { control::receive(station(), id, "f\nF 7050000\n"); });
  machine().schedule_in(4000000, [this, id] { control::receive(station(), id, "V VFOB\nf\n"); });
  const uint64_t start_us = machine().now_us();
  run_until(
      [this, id] {
        return control::output(station(), id).size() >= 31 && control::waiting_requests(station(), id) == 0;
      },
      10000);
  EXPECT_EQ(take(id), "14250000\nRPRT 0\nRPRT 0\n3550000\n");
  EXPECT_EQ(radio().frequency_hz(), 3550000u);
  EXPECT_LT(machine().now_us() - start_us, 5000000u);
  EXPECT_EQ(text_at(21, 31, 9), "Frequency") << "the dialog is still open";
}

}  // namespace

namespace {

// A waiting set is work the status poll lets go first between two of its
// exchanges; once it has run, there is none.
TEST_F(ControlPortTest, AWaitingSetIsWorkThatGoesBeforeThePoll) {
  SessionId id = connect();
  run_loop(1000);
  EXPECT_FALSE(control::sets_waiting(station()));
  control::receive(station(), id, "f\n");
  EXPECT_FALSE(control::sets_waiting(station())) << "a get is answered at once";
  control::receive(station(), id, "F 7050000\n");
  EXPECT_TRUE(control::sets_waiting(station()));
  EXPECT_TRUE(poll_yield_hook(station()));
  control::serve_control_port(station());
  EXPECT_FALSE(control::sets_waiting(station()));
  EXPECT_EQ(take(id), "14250000\nRPRT 0\n");
}

}  // namespace

namespace {

// A second station on the same machine serves clients of its own: the
// places, the requests waiting and the answers of one are not the other's.
TEST_F(ControlPortTest, AnotherStationsClientsAreItsOwn) {
  SessionId mine = connect();
  run_loop(1000);
  Station other(machine());
  SessionId theirs = control::open_session(other);
  EXPECT_EQ(theirs, mine) << "the first place of its own port";
  EXPECT_EQ(control::open_sessions(other), 1);
  EXPECT_EQ(control::rig_clients(station()), 1);
  control::receive(other, theirs, "\\get_powerstat\nF 7050000\n");
  EXPECT_EQ(control::output(other, theirs), "1\n");
  EXPECT_EQ(control::output(station(), mine), "");
  EXPECT_TRUE(control::sets_waiting(other));
  EXPECT_FALSE(control::sets_waiting(station())) << "this station's poll lets nobody's set go first";
  control::close_session(other, theirs);
  EXPECT_EQ(control::open_sessions(other), 0);
  EXPECT_EQ(ask(mine, "f"), "14250000\n") << "this station's client is still served";
}

}  // namespace

// ---- a front end of another dialect gives the same commands as values

class ValuesSessionTest : public ControlPortTest {
 protected:
  SessionId connect_values() {
    SessionId id = control::open_session(station(), control::Protocol::values);
    EXPECT_GE(id, 0);
    return id;
  }
  control::Request request(const char* name, std::vector<std::string> args = {}) {
    control::Request r;
    r.command = control::find_rig_command(name);
    EXPECT_NE(r.command, nullptr) << name;
    r.args = std::move(args);
    return r;
  }
  // Runs the main loop until the session has `count` answers, and takes them.
  std::deque<control::Answer> answers(SessionId id, size_t count) {
    std::deque<control::Answer> got;
    auto collect = [&] {
      for (control::Answer& a : control::take_answers(station(), id)) got.push_back(std::move(a));
      return got.size() >= count;
    };
    if (!collect()) run_until(collect, 60000);
    return got;
  }
};

TEST_F(ValuesSessionTest, RequestsAreAnsweredInOrderWithTheirTagsAndTheRadiosAcknowledgement) {
  sim::CivSim& civ = static_cast<sim::CivSim&>(radio());
  SessionId id = connect_values();
  run_loop(1000);
  civ.highest_hz = 30000000;
  control::submit(station(), id, request("set_freq", {"7050000"}), 1);
  control::submit(station(), id, request("get_freq"), 2);
  control::submit(station(), id, request("set_freq", {"50100000"}), 3);
  control::submit(station(), id, request("get_freq"), 4);
  control::submit(station(), id, control::Request{}, 5);
  std::deque<control::Answer> got = answers(id, 5);
  ASSERT_EQ(got.size(), 5u);
  const int statuses[] = {control::kOk, control::kOk, control::kRefused, control::kOk, control::kNotAvailable};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].tag, i + 1);
    EXPECT_EQ(got[i].reply.status, statuses[i]) << "answer " << i + 1;
    EXPECT_EQ(got[i].request.session, id);
  }
  ASSERT_EQ(got[1].reply.values.size(), 1u);
  EXPECT_EQ(got[1].reply.values[0].second, "7050000");
  EXPECT_EQ(got[3].reply.values[0].second, "7050000") << "the refused frequency is not read back";
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
  EXPECT_TRUE(control::readings_fresh(station()));
}

TEST_F(ValuesSessionTest, ASessionThatAsksTooMuchIsRefusedAndOnlyItself) {
  SessionId flood = connect_values();
  SessionId other = connect();
  run_loop(1000);
  for (int i = 0; i < 80; ++i) control::submit(station(), flood, request("set_freq", {"7050000"}), i);
  std::deque<control::Answer> refused = control::take_answers(station(), flood);
  EXPECT_EQ(refused.size(), 16u) << "the requests beyond those waiting are refused at once";
  for (const control::Answer& a : refused) EXPECT_EQ(a.reply.status, control::kInvalid);
  EXPECT_EQ(ask(other, "F 14070000"), "RPRT 0\n");
  EXPECT_GT(control::waiting_requests(station(), flood), 40u) << "the other client's set is served between the flood's";
}

TEST_F(ValuesSessionTest, ItsTransmitterGoesWithIt) {
  serial_ptt_line(station()) = serial_option::kRts;
  use_radio("IC-271");
  SessionId id = connect_values();
  run_loop(1000);
  control::submit(station(), id, request("set_ptt", {"1"}));
  ASSERT_EQ(answers(id, 1).front().reply.status, control::kOk);
  EXPECT_TRUE(radio().rts());
  control::close_session(station(), id);
  EXPECT_FALSE(radio().rts());
}
