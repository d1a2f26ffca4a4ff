// The CAT port's dialect in-process: a TS-2000's commands through a values
// session, the main loop and the command language to the simulated radio
// of each family, on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "control/cat_dialect.h"
#include "control/control_port.h"
#include "pc/uart.h"
#include "radio/ptt.h"
#include "serial/serial.h"
#include "state/serial_options.h"
#include "support/sim_fixture.h"

namespace {

class CatDialectTest : public testing_support::SimRadioTest {
 protected:
  // The radio of `model` behind a CAT port a program holds, once the first
  // poll has read it.
  void start(const std::string& model) {
    use_radio(model);
    cat_ = std::make_unique<control::CatDialect>(station());
    cat_->far_end_back();
    run_passes(1000);
  }
  // Runs the main loop, serving the port after every pass as the host
  // does, until `done` holds after a pass; at most `ms` of station time.
  void run_until(std::function<bool()> done, uint64_t ms) {
    run_main_loop_until(std::move(done), ms, [this](bool between_passes) {
      if (cat_ != nullptr) cat_->serve();
      if (cat_ != nullptr && !cat_->output().empty() && first_output_us == 0) first_output_us = machine().now_us();
      if (between_passes && after_pass) after_pass();
    });
  }
  void run_passes(uint64_t ms) {
    const uint64_t until = machine().now_us() + ms * 1000;
    run_until([this, until] { return machine().now_us() >= until; }, ms + 60000);
  }
  std::string take() {
    std::string out = cat_->output();
    cat_->sent(out.size());
    return out;
  }
  // Sends `commands` and gives what comes back once `expected` characters
  // have (an answer of nothing: after a second of passes, the sets done).
  std::string ask(const std::string& commands, size_t expected) {
    cat_->receive(commands);
    if (expected == 0) {
      run_passes(1000);
    } else if (cat_->output().size() < expected) {
      run_until([this, expected] { return cat_->output().size() >= expected; }, 60000);
    }
    return take();
  }

  std::unique_ptr<control::CatDialect> cat_;
  std::function<void()> after_pass;
  uint64_t first_output_us = 0;  // when output was first there to send, since this was 0
};

// ---- one scenario on a radio of each family

struct FamilyCase {
  const char* model;
  bool single_vfo;
  bool tells_memory;  // its poll tells memory operation from the VFO
};
std::ostream& operator<<(std::ostream& os, const FamilyCase& c) { return os << c.model; }

class CatFamilyTest : public CatDialectTest, public testing::WithParamInterface<FamilyCase> {};

// The IF answer's fields by their place in its 38 characters.
struct StatusFields {
  std::string frequency, rit, channel;
  char transmitting, mode, function, split;
};
StatusFields fields(const std::string& answer) {
  if (answer.size() != 38u || answer.rfind("IF", 0) != 0 || answer.back() != ';') {
    ADD_FAILURE() << "not an IF answer: " << answer;
    return {};
  }
  return {answer.substr(2, 11), answer.substr(18, 5), answer.substr(25, 3), answer[28], answer[29], answer[30], answer[32]};
}

TEST_P(CatFamilyTest, ReadsAndSetsFrequencyModeAndVfoAsATs2000) {
  start(GetParam().model);
  struct Exchange {
    const char* send;
    const char* answer;
  };
  const Exchange exchanges[] = {
      {"ID;", "ID019;"},
      {"PS;", "PS1;"},
      {"AI;", "AI0;"},
      {"FA00007050000;", ""},
      {"FA;", "FA00007050000;"},
      {"MD3;", ""},
      {"MD;", "MD3;"},
      {"md1;fa00003650000;fa;md;", "FA00003650000;MD1;"},
      {"FR;FT;", "FR0;FT0;"},
      // A TS-2000's refusals: a command it does not know, a frequency of
      // the wrong length, a mode it has no digit for.
      {"ZZ;", "?;"},
      {"FA7050000;", "?;"},
      {"MD8;", "?;"},
      // The meters and the levels read as at rest.
      {"SM0;AG0;RM;KS;", "SM00000;AG0000;RM10000;KS020;"},
      // Without a PTT line the program keys nothing, so it has no split:
      // the transmit VFO is taken and reads back as the receive one.
      {"FT1;FT;", "FT0;"},
      {"SP;", "SP0;"},
  };
  for (const Exchange& e : exchanges) EXPECT_EQ(ask(e.send, std::string(e.answer).size()), e.answer) << e.send;
  StatusFields f = fields(ask("IF;", 38));
  EXPECT_EQ(f.frequency, "00003650000");
  EXPECT_EQ(f.mode, '1');
  EXPECT_EQ(f.function, '0');
  EXPECT_EQ(f.transmitting, '0');
  EXPECT_EQ(f.split, '0');
  EXPECT_EQ(f.rit, "+0000");
  EXPECT_EQ(radio().frequency_hz(), 3650000u);

  // VFO B: the radio is switched over and tuned there; VFO A keeps its
  // frequency. A receiver with one VFO takes the switch and stays.
  EXPECT_EQ(ask("FR1;", 0), "");
  if (GetParam().single_vfo) {
    EXPECT_EQ(ask("FR;", 4), "FR0;");
    return;
  }
  EXPECT_EQ(ask("FR;FT;", 8), "FR1;FT1;");
  EXPECT_EQ(radio().vfo(), 1);
  EXPECT_EQ(ask("FB00014070000;FB;", 14), "FB00014070000;");
  EXPECT_EQ(ask("FA;", 14), "FA00003650000;") << "VFO A as it was last read";
  EXPECT_EQ(ask("FA00007000000;FA;", 14), "FA00003650000;") << "taken, and VFO A is not reached from B";
  EXPECT_EQ(radio().frequency_hz(), 14070000u);
  f = fields(ask("IF;", 38));
  EXPECT_EQ(f.frequency, "00014070000");
  EXPECT_EQ(f.function, '1');
  EXPECT_EQ(ask("FR0;FA;", 14), "FA00003650000;");
  EXPECT_EQ(radio().vfo(), 0);
}

TEST_P(CatFamilyTest, MemoryChannelsAreChosenAndRead) {
  start(GetParam().model);
  radio().memory(5).used = true;
  radio().memory(5).hz = 7040000;
  radio().memory(7).used = true;
  radio().memory(7).hz = 7050000;
  EXPECT_EQ(ask("MC005;", 0), "");
  StatusFields f = fields(ask("IF;", 38));
  // A radio whose poll does not tell memory operation reads as on its VFO,
  // as the display shows it.
  const char function = GetParam().tells_memory ? '2' : '0';
  EXPECT_EQ(f.function, function);
  EXPECT_EQ(f.channel, "005");
  EXPECT_EQ(f.frequency, "00007040000");
  EXPECT_EQ(ask("MC;FR;", 10), std::string("MC005;FR") + function + ";");
  EXPECT_EQ(ask("MC 07;MC;", 6), "MC007;") << "a space for the hundreds";
  EXPECT_EQ(ask("MC400;", 2), "?;") << "beyond the channels the radio's memory frame carries";
  EXPECT_EQ(ask("MC;", 6), "MC007;");
}

INSTANTIATE_TEST_SUITE_P(Families, CatFamilyTest,
                         testing::Values(FamilyCase{"IC-271", false, false}, FamilyCase{"TS-440", false, true},
                                         FamilyCase{"FT-757", false, true}, FamilyCase{"FT-990", false, false},
                                         FamilyCase{"IC-R71", true, false}),
                         [](const testing::TestParamInfo<FamilyCase>& info) {
                           std::string name = info.param.model;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// ---- what the port answers whatever the radio

TEST_F(CatDialectTest, TheStatusAnswerHasTheTs2000Layout) {
  start("TS-440");
  ask("FA00014250000;MD2;", 0);
  EXPECT_EQ(ask("IF;", 38).substr(0, 25), "IF00014250000     +000000") << "frequency, 5 blanks, RIT/XIT, RIT, XIT";
  control::CatView v;
  v.hz = 7050000;
  v.channel = 123;
  v.transmitting = true;
  v.mode = '3';
  v.function = '2';
  v.scanning = true;
  v.split = true;
  EXPECT_EQ(control::cat_status_answer(v), "IF00007050000     +000000123132110000;");
}

TEST_F(CatDialectTest, ACommandTooLongIsRefusedAndTheNextIsServed) {
  start("IC-271");
  EXPECT_EQ(ask("FA" + std::string(5000, '7') + ";ID;", 8), "?;ID019;");
  EXPECT_EQ(ask("\r\nID;\n", 6), "ID019;") << "line ends between commands are no parameters";
}

TEST_F(CatDialectTest, AFloodWaitsInTheLineInsteadOfGrowingWithoutEnd) {
  start("IC-271");
  std::string flood;
  for (int i = 0; i < 100; ++i) flood += "FA00007050000;";
  cat_->receive(flood);
  EXPECT_FALSE(cat_->wants_input()) << "the far end is read no more";
  run_until([this] { return cat_->wants_input(); }, 60000);
  // One set a pass, as the other clients' sets: the read comes after them.
  EXPECT_EQ(ask("FA;", 14), "FA00007050000;");
}

// A refused set is told as a TS-2000 tells it.
TEST_F(CatDialectTest, AFrequencyTheRadioRefusesIsAnsweredWithARefusal) {
  start("IC-271");
  EXPECT_EQ(ask("FA99999999999;", 2), "?;");
}

// A TS-2000 answers at once; the client waits 200 ms. Where the radio's
// news of the port's own sets is slower (an FT-990 polled once a second),
// the read answers sooner with what those sets make of the radio.
TEST_F(CatDialectTest, AReadAfterThePortsOwnSetsAnswersWithinWhatItsClientWaits) {
  start("FT-990");
  ASSERT_EQ(ask("FR1;FR;", 4), "FR1;");
  const std::string b = ask("FB;", 14);
  ASSERT_EQ(ask("FR0;FR;", 4), "FR0;");
  run_passes(3000);
  struct Case {
    const char* send;
    std::string answer;
  };
  const Case cases[] = {
      {"FR1;FB;", b},
      {"FR0;FA00007123450;FA;", "FA00007123450;"},
      {"MD3;MD;", "MD3;"},
  };
  for (const Case& c : cases) {
    const uint64_t sent = machine().now_us();
    first_output_us = 0;
    EXPECT_EQ(ask(c.send, c.answer.size()), c.answer) << c.send;
    EXPECT_LT(first_output_us - sent, 200'000u) << c.send;
  }
  run_passes(3000);
  EXPECT_EQ(radio().frequency_hz(), 7123450u);
  EXPECT_EQ(fields(ask("IF;", 38)).mode, '3') << "and the radio's own news agrees";
}

// ---- auto-information

TEST_F(CatDialectTest, WithAutoInformationAChangeMadeAnywhereIsToldAfterThePassThatSawIt) {
  start("TS-440");
  EXPECT_EQ(ask("AI2;AI;", 4), "AI2;");
  run_passes(1000);
  EXPECT_EQ(take(), "") << "nothing changed";
  // The knob: the IF answer comes after the very pass whose poll read it.
  radio().set_frequency_hz(7123450);
  bool seen_with_answer = false;
  after_pass = [&] {
    if (station().radio.reading.frequency.hz() == 7123450 && !seen_with_answer) {
      seen_with_answer = true;
      EXPECT_NE(cat_->output().find("IF00007123450"), std::string::npos) << "told after the pass that saw it";
    }
  };
  run_until([&] { return seen_with_answer; }, 10000);
  after_pass = nullptr;
  StatusFields f = fields(take());
  EXPECT_EQ(f.frequency, "00007123450");
  // Another client's set.
  control::SessionId other = control::open_session(station());
  control::receive(station(), other, "M CW 0\n");
  run_until([this] { return !cat_->output().empty(); }, 10000);
  EXPECT_EQ(fields(take()).mode, '3');
  // Off again: the knob is told no more.
  EXPECT_EQ(ask("AI0;", 0), "");
  radio().set_frequency_hz(7000000);
  run_passes(2000);
  EXPECT_EQ(take(), "");
  control::close_session(station(), other);
}

TEST_F(CatDialectTest, AutoInformationEndsWithTheProgramThatAskedForIt) {
  start("TS-440");
  ask("AI1;", 0);
  cat_->far_end_gone();
  cat_->far_end_back();
  EXPECT_EQ(ask("AI;", 4), "AI0;");
}

// ---- the transmitter

class CatTransmitTest : public CatDialectTest {
 protected:
  void SetUp() override {
    serial_ptt_line(station()) = serial_option::kRts;
    start("IC-271");
  }
};

TEST_F(CatTransmitTest, TxKeysAndRxUnkeys) {
  EXPECT_EQ(ask("TX;", 0), "");
  EXPECT_TRUE(radio().rts());
  EXPECT_EQ(fields(ask("IF;", 38)).transmitting, '1');
  EXPECT_EQ(ask("RX;", 0), "");
  EXPECT_FALSE(radio().rts());
  EXPECT_EQ(ask("TX1;", 0), "") << "the data input's PTT is the same line";
  EXPECT_TRUE(radio().rts());
  EXPECT_EQ(ask("RX;TX7;", 2), "?;");
}

TEST_F(CatTransmitTest, AProgramThatClosesThePortLeavesNoTransmitterKeyed) {
  ask("TX;", 0);
  ASSERT_TRUE(radio().rts());
  cat_->far_end_gone();
  EXPECT_FALSE(radio().rts());
  // A keying it sent just before it closed, still waiting for its turn.
  cat_->far_end_back();
  cat_->receive("TX;");
  cat_->far_end_gone();
  run_passes(1000);
  EXPECT_FALSE(radio().rts());
  // And one that came in after its close was heard.
  cat_->receive("FA00007050000;TX;");
  run_passes(1000);
  EXPECT_FALSE(radio().rts());
  EXPECT_EQ(radio().frequency_hz(), 7050000u) << "what it sent is carried out all the same";
}

// Split as a TS-2000 sets it: FT names the other VFO, whose frequency is
// the transmit frequency; the program tunes the radio there while the
// transmitter is keyed.
TEST_F(CatTransmitTest, SplitTransmitsOnTheOtherVfosFrequency) {
  ask("FA00007050000;", 0);
  EXPECT_EQ(ask("FT1;FR;FT;", 8), "FR0;FT1;");
  EXPECT_EQ(fields(ask("IF;", 38)).split, '1');
  EXPECT_EQ(ask("FB00007060000;FB;", 14), "FB00007060000;");
  EXPECT_EQ(radio().frequency_hz(), 7050000u) << "the radio still receives on VFO A";
  ask("TX;", 0);
  EXPECT_TRUE(radio().rts());
  EXPECT_EQ(radio().frequency_hz(), 7060000u);
  ask("RX;", 0);
  EXPECT_FALSE(radio().rts());
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
  EXPECT_EQ(ask("FT0;FT;", 4), "FT0;");
  EXPECT_EQ(fields(ask("IF;", 38)).split, '0');
}

TEST_F(CatTransmitTest, AProgramThatGoesUnkeysOnlyWhatItKeyed) {
  control::SessionId other = control::open_session(station());
  control::receive(station(), other, "T 1\n");
  run_passes(1000);
  ASSERT_TRUE(radio().rts());
  cat_->far_end_gone();
  EXPECT_TRUE(radio().rts()) << "the network client keyed it";
  control::close_session(station(), other);
  EXPECT_FALSE(radio().rts());
}

}  // namespace
