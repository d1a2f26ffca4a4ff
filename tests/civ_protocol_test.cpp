#include <gtest/gtest.h>

#include <cstring>

#include "state/audience.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/uart.h"
#include "command/status_report.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "sim/civ_sim.h"
#include "support/sim_fixture.h"
#include "ui/main_screen.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

// Eleven bytes: two FE, the radio's address, E0 for the controller, the command 05, five bytes of
// digits from the lowest pair up, and FD. BadEchoBus below relies on this length.
const Bytes kFreq14250ToIc271 = {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};

class CivTest : public SimRadioTest {
 protected:
  // A command as the main screen gives it: errors there stay silent.
  std::optional<int> from_main_screen(const std::string& text) {
    if (!main_screen_) main_screen_.emplace(station(), Audience::main_screen);
    return command(text);
  }
  sim::CivSim& civ() { return static_cast<sim::CivSim&>(radio()); }
  std::optional<AudienceScope> main_screen_;
};

TEST_F(CivTest, BatchFreqAndModeTuneTheRadioAndExitZero) {
  serial_close(station(), station().radio.port);  // start-up opens it
  station().radio.port = nullptr;
  EXPECT_EQ(run_program({"FREQ=14.250.00", "MODE=USB"}), 0) << output_.text();
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  EXPECT_EQ(output_.text(), "");
}

TEST_F(CivTest, FreqFrameOnTheWireAndLineUp) {
  command("FREQ=14.250.00");
  EXPECT_EQ(take_heard(), kFreq14250ToIc271);
  EXPECT_TRUE(radio().dtr());
  EXPECT_TRUE(radio().rts());
  EXPECT_EQ(radio().format(), (pc::LineFormat{1200, 8, 'N', 1}));
  // This model takes four bytes of digits, so the last 00 is gone and the frame is one byte
  // shorter.
  use_radio("IC-735");
  command("FREQ=7.050.00");
  EXPECT_EQ(take_heard(), (Bytes{0xFE, 0xFE, 0x04, 0xE0, 0x05, 0x00, 0x00, 0x05, 0x07, 0xFD}));
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
}

TEST_F(CivTest, FreqClearsAMemoryChannelText) {
  set_text(station().radio.channel_text, "memo 5  ");
  command("FREQ=14.250.00");
  EXPECT_STREQ(station().radio.channel_text, "        ");
  set_text(station().radio.channel_text, " VFO-A  ");
  command("FREQ=14.250.00");
  EXPECT_STREQ(station().radio.channel_text, " VFO-A  ");
}

TEST_F(CivTest, VfoTextsFollowTheSingleVfoFlag) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"IC-R7000", "VFO=A", " VFO    "}, {"IC-R7100", "VFO=A", " VFO-A  "}, {"IC-271", "VFO=B", " VFO-B  "}};
  for (auto [model, cmd, text] : cases) {
    use_radio(model);
    command(cmd);
    EXPECT_STREQ(station().radio.channel_text, text) << model;
    EXPECT_EQ(station().radio.vfo_letter, cmd[4]) << model;
    EXPECT_EQ(radio().vfo(), cmd[4] == 'B' ? 1 : 0) << model;
  }
}

// The radio tells no VFO or channel: the Reading holds what the commands
// selected, and what they sent until the poll reads it back.
TEST_F(CivTest, CommandsShowWhatTheySentInTheReading) {
  command("MEMO=5");
  EXPECT_EQ(station().radio.reading.channel, Channel::memory_channel(5));
  command("FREQ=14.255.10");
  EXPECT_EQ(station().radio.reading.channel, Channel{}) << "tuned, the radio left the channel";
  EXPECT_EQ(station().radio.reading.frequency, Frequency(14255100));
  EXPECT_FALSE(station().radio.reading.fresh);
  command("MODE=CW");
  EXPECT_EQ(station().radio.reading.mode, ReportedMode::cw);
  command("VFO=B");
  EXPECT_EQ(station().radio.reading.channel, Channel::of(Vfo::b));
  poll_radio_status(station());
  EXPECT_EQ(station().radio.reading.channel, Channel::of(Vfo::b)) << "the poll leaves it";
  EXPECT_TRUE(station().radio.reading.fresh);
  use_radio("IC-R7000");
  command("VFO=A");
  EXPECT_EQ(station().radio.reading.channel, (Channel{Channel::Kind::vfo, 0}));
}

TEST_F(CivTest, MemoReadsTheAnswerToTheChannelFrame) {
  command("MEMO=5");  // a programmed channel: FB
  EXPECT_STREQ(station().radio.channel_text, "MEMO 5  ");
  EXPECT_TRUE(radio().memory_mode());
  EXPECT_EQ(radio().channel(), 5);
  command("MEMO=4");  // empty: FA, the text stays
  EXPECT_STREQ(station().radio.channel_text, "MEMO 5  ");
  EXPECT_EQ(station().radio.vfo_letter, 0);
  radio().faults.silent = true;  // no answer at all stands as FF bytes
  command("MEMO=12");
  EXPECT_STREQ(station().radio.channel_text, "MEMO 5  ");
}

TEST_F(CivTest, MemoZeroSendsNothingAndBecomesOne) {
  command("MEMO=0");
  EXPECT_TRUE(take_heard().empty());
  EXPECT_EQ(station().radio.memory_channel, 1);
}

// The frames on the wire, a frame repeated after a bus collision counted once.
std::vector<Bytes> distinct_frames(const Bytes& heard) {
  std::vector<Bytes> frames;
  Bytes f;
  for (uint8_t b : heard) {
    f.push_back(b);
    if (b != 0xFD) continue;
    // Only neighbours are compared, so a frame that returns after a different one counts again: A
    // A B A gives A B A. Bytes after the last FD are dropped.
    if (frames.empty() || frames.back() != f) frames.push_back(f);
    f.clear();
  }
  return frames;
}

TEST_F(CivTest, MemoOnArgonautSendsThreeFramesAndReadsNoReply) {
  use_radio("Argonaut");
  command("MEMO=12");
  EXPECT_EQ(distinct_frames(take_heard()), (std::vector<Bytes>{{0xFE, 0xFE, 0x64, 0xE0, 0x08, 0xFD},
                                                               {0xFE, 0xFE, 0x64, 0xE0, 0x08, 0x12, 0xFD},
                                                               {0xFE, 0xFE, 0x64, 0xE0, 0x0A, 0xFD}}));
  EXPECT_STREQ(station().radio.channel_text, "MEMO 12 ");
}

TEST_F(CivTest, ScanSendsItsFrameTwice) {
  command("SCAN=ON");
  Bytes frame = {0xFE, 0xFE, 0x20, 0xE0, 0x0E, 0x01, 0xFD};
  Bytes heard = take_heard();
  // Two frames of seven bytes. Comparing only the first and last seven lets the test pass when a
  // collision made the program repeat one of them.
  ASSERT_GE(heard.size(), 14u);
  EXPECT_EQ(Bytes(heard.begin(), heard.begin() + 7), frame);
  EXPECT_EQ(Bytes(heard.end() - 7, heard.end()), frame);
  EXPECT_TRUE(radio().scanning());
  uint64_t hz = radio().frequency_hz();
  // One second of simulated time, in which a running scan must have moved the frequency.
  machine().wait_us(1000000);
  EXPECT_NE(radio().frequency_hz(), hz);
  command("SCAN=OFF");
  EXPECT_FALSE(radio().scanning());
}

TEST_F(CivTest, PollReadsFrequencyAndModeBack) {
  radio().set_frequency_hz(144250500);
  radio().set_mode(sim::Mode::cw);
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "144.250.5");
  EXPECT_STREQ(station().radio.mode_text, "CW  ");
  civ().sends_filter_byte = false;
  radio().set_mode(sim::Mode::fm);
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.mode_text, "FM  ");
  EXPECT_STREQ(station().radio.channel_text, "");  // the poll never writes it
}

TEST_F(CivTest, PollOfASilentOrMissingRadioGivesBlankTexts) {
  radio().faults.silent = true;
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "         ");
  EXPECT_STREQ(station().radio.mode_text, "    ");
  take_heard();
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  station().settings.port_irq = 0;  // and it cannot be opened again
  radio().faults.silent = false;
  set_text(station().radio.freq_text, "14.250.00");
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "         ");
  EXPECT_TRUE(take_heard().empty());
}

// A frequency reply is the model's frame length: a radio that answers with
// the other width (an IC-735 on the line of an IC-271 setting, or the
// other way) tells no frequency, where its digits would read shifted.
TEST_F(CivTest, AFrequencyReplyOfTheOtherWidthTellsNoFrequency) {
  struct Case {
    const char* model;
    bool answers_four_byte;
    uint32_t hz;
    const char* shown;  // nullptr: "No reply from radio"
  };
  const Case cases[] = {
      {"IC-271", true, 14250500, nullptr},  {"IC-271", true, 7050000, nullptr},
      {"IC-735", false, 14250500, nullptr}, {"IC-735", false, 144250000, nullptr},
      {"IC-271", false, 14250500, "14.250.50 USB"}, {"IC-735", true, 7050000, " 7.050.00 USB"},
  };
  for (const Case& c : cases) {
    use_radio(c.model);
    const auto address = static_cast<uint8_t>(station().settings.radio_code & 0xFF);
    sim::CivSim answering(machine(), address, c.answers_four_byte);
    answering.set_frequency_hz(c.hz);
    answering.set_mode(sim::Mode::usb);
    machine().com(0).set_backend(&answering);
    machine().wait_us(1000000);  // the last case's reading is no longer current
    output_.clear();
    std::optional<int> status;
    {
      AudienceScope batch(station(), Audience::batch);
      try {
        report_radio_status(station());
      } catch (const pc::ProgramExit& e) {
        status = e.status;
      }
    }
    machine().com(0).set_backend(&radio());
    EXPECT_EQ(status, c.shown == nullptr ? std::optional<int>(1) : std::nullopt) << c.model << ' ' << c.hz;
    EXPECT_EQ(output_.text(), c.shown == nullptr ? std::string("ERROR! - No reply from radio\n")
                                                 : std::string(c.shown) + "\n")
        << c.model << ' ' << c.hz;
  }
}

TEST_F(CivTest, NoPortSendsNothingQuietly) {
  serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  EXPECT_EQ(command("FREQ=14.250.00"), std::nullopt);
  EXPECT_EQ(output_.text(), "");
  EXPECT_TRUE(take_heard().empty());
}

TEST_F(CivTest, MissingEchoEndsABatchRunAtTheFirstFrame) {
  AudienceScope batch(station(), Audience::batch);
  radio().faults.no_echo = true;
  uint64_t t0 = machine().now_us();
  EXPECT_EQ(command("FREQ=14.250.00"), 1);
  EXPECT_EQ(output_.text(), "ERROR! - No echo from radio\n");
  EXPECT_EQ(take_heard(), kFreq14250ToIc271);  // sent once, not repeated
  EXPECT_LT(machine().now_us() - t0, 500000u);
  EXPECT_EQ(display_.bells, 1);
}

TEST_F(CivTest, MissingEchoFromTheMainScreenStaysSilent) {
  radio().faults.no_echo = true;
  EXPECT_EQ(from_main_screen("FREQ=14.250.00"), std::nullopt);
  EXPECT_EQ(output_.text(), "");
  EXPECT_EQ(display_.bells, 0);
}

TEST_F(CivTest, DifferingEchoRepeatsTheFrameAtMostThreeTimes) {
  civ().faults.garbled_echo_frames = 1;
  EXPECT_EQ(command("FREQ=14.250.00"), std::nullopt);  // second try matches
  EXPECT_EQ(take_heard().size(), 2 * kFreq14250ToIc271.size());
  EXPECT_EQ(radio().frequency_hz(), 14250000u);

  radio().faults.garbled_echo = true;
  EXPECT_EQ(from_main_screen("FREQ=14.250.00"), std::nullopt);
  EXPECT_EQ(take_heard().size(), 3 * kFreq14250ToIc271.size());
  main_screen_.reset();
  AudienceScope batch(station(), Audience::batch);
  EXPECT_EQ(command("FREQ=14.250.00"), 1);
  // An echo that comes but keeps differing is no missing radio.
  EXPECT_EQ(output_.text(), "ERROR! - Garbled echo from radio\n");
}

// A bus that echoes every byte but one, which it changes.
class BadEchoBus final : public pc::SerialBackend {
 public:
  // The position counts from 0 within an eleven-byte frame.
  explicit BadEchoBus(size_t position) : position_(position) {}
  void transmit(uint8_t byte) override {
    ++heard;
    // heard has already been raised, so heard - 1 is the index of this byte. The remainder by 11
    // puts the change at the same place in each repeat of the frame.
    if (receiver() != nullptr) receiver()->receive((heard - 1) % 11 == position_ ? byte ^ 0x01 : byte);
  }
  void set_format(const pc::LineFormat&) override {}
  void set_lines(bool, bool) override {}
  // Runs on across repeats, so it also tells how many tries were made.
  size_t heard = 0;

 private:
  size_t position_;
};

TEST_F(CivTest, EchoDifferingOnlyAfterAZeroByteStillCounts) {
  BadEchoBus bus(9);  // the 00 before the FD, after the other 00 bytes
  machine().com(0).set_backend(&bus);
  EXPECT_EQ(send_to_radio(station(), kFreq14250ToIc271.data(), 11), SendResult::abandoned);
  EXPECT_EQ(bus.heard, 33u);
  machine().com(0).set_backend(&radio());
}

TEST_F(CivTest, RadioCommandReopensWithTheFamilyLineSettings) {
  command("RADIO=TS-440");
  EXPECT_EQ(machine().com(0).divisor(), 24);
  EXPECT_EQ(radio().format(), (pc::LineFormat{4800, 8, 'N', 2}));
  command("RADIO=IC-735");
  EXPECT_EQ(radio().format(), (pc::LineFormat{1200, 8, 'N', 1}));
  EXPECT_EQ(station().radio.four_byte_freq, 1);
}

// Every CI-V model of the catalogue: tune, set the mode, read both back.
struct ModelCase {
  const char* model;
  uint8_t address;
};
std::ostream& operator<<(std::ostream& os, const ModelCase& c) { return os << c.model; }

class CivModelTest : public SimRadioTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(CivModelTest, TunesAndReadsBack) {
  use_radio(GetParam().model);
  command("FREQ=14.070.50");
  command("MODE=LSB");
  EXPECT_EQ(radio().frequency_hz(), 14070500u);
  EXPECT_EQ(radio().mode(), sim::Mode::lsb);
  EXPECT_EQ(take_heard()[2], GetParam().address);
  poll_radio_status(station());
  EXPECT_STREQ(station().radio.freq_text, "14.070.50");
  EXPECT_STREQ(station().radio.mode_text, "LSB ");
}

std::vector<ModelCase> all_civ_models() {
  std::vector<ModelCase> v;
  // Taken from the simulator's list, not the catalogue. CivSimModels below ties the two together,
  // so a catalogue model cannot go untested unnoticed.
  for (const sim::CivModel& m : sim::civ_models) v.push_back({m.name, m.address});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CivModelTest, ::testing::ValuesIn(all_civ_models()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           std::string n = info.param.model;
                           for (char& c : n) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so IC-735 becomes IC_735. The cast is needed because isalnum
                             // is undefined for negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

// The simulator keeps its own, radio-side list of the CI-V models: every
// CI-V row of the catalogue is in it under the same name, bus address and
// frequency field, and it holds no model the catalogue lacks. A model added
// to one list and not the other fails here.
template <typename Row, size_t N>
const Row* row_named(const Row (&rows)[N], const char* name) {
  // Works on both lists, as it needs only a name field. The match is exact, and the result points
  // into the array itself, so it can be compared by address.
  for (const Row& row : rows) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

TEST(CivSimModels, AreTheCatalogueRows) {
  for (const RadioModel& row : radio_models) {
    if (radio_family(row.code) != Family::civ) continue;
    const sim::CivModel* model = row_named(sim::civ_models, row.name);
    // Must be an ASSERT: the checks after it read through the pointer.
    ASSERT_NE(model, nullptr) << row.name << " is not simulated";
    // The low byte of a CI-V model's code is its bus address.
    EXPECT_EQ(model->address, row.code & 0xFF) << row.name;
    EXPECT_EQ(model->four_byte_freq, row.four_byte_freq) << row.name;
    // Compares pointers, so the lookup must return this very row. Two models sharing an address
    // would fail here, since the lookup can return only one of them.
    EXPECT_EQ(sim::find_civ_model(model->address), model) << row.name;
  }
  // The other direction: a simulated model must have a catalogue row, and that row must belong to
  // the CI-V family.
  for (const sim::CivModel& model : sim::civ_models) {
    const RadioModel* row = row_named(radio_models, model.name);
    ASSERT_NE(row, nullptr) << model.name << " is not in the catalogue";
    EXPECT_EQ(radio_family(row->code), Family::civ) << model.name;
  }
}

}  // namespace
