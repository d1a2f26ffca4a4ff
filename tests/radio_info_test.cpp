// The RadioInfo broadcast in-process, on the virtual clock: a datagram
// after the pass in which the frequency, mode or transmitter changed, and
// one every few seconds while nothing does, to a real UDP socket.
#include <gtest/gtest.h>


#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/control_port.h"
#include "control/rig_protocol.h"
#include "host/network/radio_info.h"
#include "serial/serial.h"
#include "state/settings.h"
#include "support/sim_fixture.h"
#include "support/udp_listener.h"

namespace {

// What lies between <Name> and </Name>.
std::string field(const std::string& datagram, const std::string& name) {
  // The leading < keeps "Freq" from matching inside <TXFreq>. A missing tag gives "?", so it can
  // be told from an element that is there but empty. For <Freq>1425000</Freq> the start moves on
  // by 4 + 2 characters, to the first digit.
  size_t start = datagram.find("<" + name + ">");
  size_t end = datagram.find("</" + name + ">");
  if (start == std::string::npos || end == std::string::npos) return "?";
  start += name.size() + 2;
  return datagram.substr(start, end - start);
}

class RadioInfoTest : public testing_support::SimRadioTest {
 protected:
  // Drops the sender while the station it was opened on still exists.
  ~RadioInfoTest() override { sender_.reset(); }
  void open_sender() {
    std::string problem;
    // Must come before any run_until(), whose callback uses sender_ after each pass. The port is
    // the listener's own, so the datagrams arrive on this host's loopback.
    sender_ = host::RadioInfoSender::open(station(), {"127.0.0.1", listener_.port()}, problem);
    ASSERT_NE(sender_, nullptr) << problem;
  }
  // The main loop with the sender after each pass, as the program has it,
  // until `done`.
  void run_until(std::function<bool()> done) {
    run_main_loop_until(std::move(done), 60000, [this](bool between_passes) { sender_->after_pass(between_passes); });
  }
  void run_loop(uint64_t ms) {
    // The deadline is on the machine's virtual clock, in microseconds: 2000 ms is 2,000,000 us
    // from now.
    const uint64_t until = machine().now_us() + ms * 1000;
    run_until([this, until] { return machine().now_us() >= until; });
  }
  std::vector<std::string> take() { return listener_.take(); }
  control::Request request(const char* name, std::vector<std::string> args) {
    return control::Request{control::find_rig_command(name), std::move(args)};
  }
  // A set through a session of values; true once the radio took it, when
  // the datagram must already be out.
  bool set(const char* name, std::vector<std::string> args) {
    // Goes the way a client's request goes: open a session, submit, and let the main loop run
    // until an answer is there. The sender runs after each of those passes, which is why callers
    // can take the datagram straight afterwards.
    control::SessionId id = control::open_session(station(), control::Protocol::values);
    control::submit(station(), id, request(name, std::move(args)));
    std::deque<control::Answer> answers;
    run_until([&] {
      // Each look replaces the last batch, but the loop ends at the first one that is not empty,
      // so no answer is lost.
      answers = control::take_answers(station(), id);
      return !answers.empty();
    });
    control::close_session(station(), id);
    // The empty check covers a run that ended without an answer, where front() would not be valid.
    return !answers.empty() && answers.front().reply.status == control::kOk;
  }
  testing_support::UdpListener listener_;
  std::unique_ptr<host::RadioInfoSender> sender_;
};

TEST_F(RadioInfoTest, AChangeIsSentAfterThePassThatMadeItAndNothingElseUntilTheRepeat) {
  std::strcpy(station().settings.callsign, "DL1ABC");
  open_sender();
  run_loop(2000);
  // Several datagrams may go out while the first values are being read, so only the last one is
  // checked: 14,250,000 Hz is sent as 1425000.
  std::vector<std::string> first = take();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(field(first.back(), "Freq"), "1425000") << "in tens of hertz";
  EXPECT_EQ(field(first.back(), "OpCall"), "DL1ABC");
  ASSERT_TRUE(set("set_freq", {"7074000"}));
  std::vector<std::string> after = take();
  ASSERT_EQ(after.size(), 1u) << "the pass of the set sent it, once";
  EXPECT_EQ(field(after[0], "Freq"), "707400");
  // Without split the transmit frequency follows the receive frequency.
  EXPECT_EQ(field(after[0], "TXFreq"), "707400");
  ASSERT_TRUE(set("set_mode", {"CW"}));
  after = take();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(field(after[0], "Mode"), "CW");
  // The mode change has just sent a datagram, so one second is well short of the next repeat.
  run_loop(1000);
  EXPECT_TRUE(take().empty()) << "nothing changed: nothing until the repeat";
}

TEST_F(RadioInfoTest, WhileNothingChangesItIsRepeatedEveryFiveSeconds) {
  open_sender();
  run_loop(1000);
  // Throws away what the start sent, so that only repeats are timed below.
  take();
  const uint64_t start = machine().now_us();
  std::vector<uint64_t> at;
  run_until([&] {
    // The time is noted at the check that finds the datagram, and several found together count as
    // one.
    if (!take().empty()) at.push_back(machine().now_us() - start);
    return machine().now_us() - start >= 16'000'000;
  });
  // The last datagram before the start went out up to a second earlier, so the repeats fall at
  // about 4, 9 and 14 s, and a fourth would come after the 16 s are over.
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 1; i < at.size(); ++i) {
    // Only gaps between two repeats are measured, since the wait for the first began before the
    // clock was read. A repeat may never come early, but may be late because the sender acts only
    // after a pass.
    EXPECT_GE(at[i] - at[i - 1], host::RadioInfoSender::kRepeatUs);
    EXPECT_LT(at[i] - at[i - 1], host::RadioInfoSender::kRepeatUs + 1'000'000) << "within a poll of the time";
  }
}

TEST_F(RadioInfoTest, SplitTheTransmitterKeyedAndASilentRadioAreTold) {
  // Chooses RTS as the line that keys the transmitter, for the set_ptt further down.
  serial_ptt_line(station()) = serial_option::kRts;
  use_radio("TS-440");
  open_sender();
  run_loop(2000);
  take();
  ASSERT_TRUE(set("set_split_vfo", {"1", "VFOB"}));
  ASSERT_TRUE(set("set_split_freq", {"14080000"}));
  // Both sets may have sent datagrams, so the last one is read: it has the receive frequency
  // unchanged and 14,080,000 Hz as TXFreq 1408000.
  std::vector<std::string> split = take();
  ASSERT_FALSE(split.empty());
  EXPECT_EQ(field(split.back(), "IsSplit"), "True");
  EXPECT_EQ(field(split.back(), "Freq"), "1425000");
  EXPECT_EQ(field(split.back(), "TXFreq"), "1408000");
  ASSERT_TRUE(set("set_ptt", {"1"}));
  std::vector<std::string> keyed = take();
  ASSERT_FALSE(keyed.empty());
  EXPECT_EQ(field(keyed.back(), "IsTransmitting"), "True");
  EXPECT_EQ(field(keyed.back(), "Freq"), "1425000") << "the receive frequency while tuned for transmitting";
  run_loop(500);
  take();
  radio().faults.silent = true;
  // How long the program takes to give up on a silent radio is left open: the loop goes on until
  // the newest datagram says it is not connected.
  run_until([&] {
    std::vector<std::string> got = take();
    return !got.empty() && field(got.back(), "IsConnected") == "False";
  });
}

// Compares the whole text, so the order of the elements, the tabs and the line ends count too. No
// radio or socket is needed. Split and transmitting are not set here and come out as False, the
// station name is the second argument, and 14,025,000 Hz becomes 1402500.
TEST(RadioInfoDatagram, TheFieldsOfTheLoggers) {
  control::RadioInfo info;
  info.connected = true;
  info.rx_hz = 14025000;
  info.tx_hz = 14025000;
  info.mode = "CW";
  info.radio_name = "IC-271";
  info.operator_call = "DL1ABC";
  EXPECT_EQ(host::radio_info_datagram(info, "shack"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<RadioInfo>\n"
            "\t<app>Tovril</app>\n"
            "\t<StationName>shack</StationName>\n"
            "\t<RadioNr>1</RadioNr>\n"
            "\t<Freq>1402500</Freq>\n"
            "\t<TXFreq>1402500</TXFreq>\n"
            "\t<Mode>CW</Mode>\n"
            "\t<OpCall>DL1ABC</OpCall>\n"
            "\t<IsRunning>False</IsRunning>\n"
            "\t<FocusEntry>0</FocusEntry>\n"
            "\t<EntryWindowHwnd>0</EntryWindowHwnd>\n"
            "\t<Antenna>-1</Antenna>\n"
            "\t<Rotors></Rotors>\n"
            "\t<FocusRadioNr>1</FocusRadioNr>\n"
            "\t<IsStereo>False</IsStereo>\n"
            "\t<IsSplit>False</IsSplit>\n"
            "\t<ActiveRadioNr>1</ActiveRadioNr>\n"
            "\t<IsTransmitting>False</IsTransmitting>\n"
            "\t<FunctionKeyCaption></FunctionKeyCaption>\n"
            "\t<RadioName>IC-271</RadioName>\n"
            "\t<AuxAntSelected>-1</AuxAntSelected>\n"
            "\t<AuxAntSelectedName></AuxAntSelectedName>\n"
            "\t<IsConnected>True</IsConnected>\n"
            "</RadioInfo>\n");
}

}  // namespace
