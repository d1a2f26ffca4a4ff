// The radio commands' values: what each text of the command language parses
// to (or the error it reports), and that a value reaches the wire as the
// command text naming it does, whoever gives it: a macro's text, F2, a
// network client.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/audience.h"
#include "command/interpreter.h"
#include "command/radio_commands.h"
#include "control/control_port.h"
#include "pc/machine.h"
#include "state/radio_state.h"
#include "support/sim_fixture.h"
#include "ui/dialogs.h"
#include "state/station.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

TEST(RadioValues, FrequencyTextsParseToHertz) {
  struct Case {
    const char* text;
    uint32_t hz;  // 0 with an error
    const char* error;
  };
  const Case cases[] = {
      {"14.250.00", 14250000, nullptr},
      {"144.250.57", 144250570, nullptr},
      // The last field is the hundreds and tens of hertz as written: one
      // digit is tens, as the step keys write it from 100 MHz on.
      {"144.250.5", 144250050, nullptr},
      {"14.251. 0", 14251000, nullptr},
      {" 7.050.00", 7050000, nullptr},
      {"0.475.00", 475000, nullptr},
      {"999.999.99", 999999990, nullptr},
      {"0.000.00", 0, nullptr},  // setting it is "What frequency?"
      {"14.25.00", 0, kInvalidFrequency},
      {"14.2.000", 0, kInvalidFrequency},
      {"1234.250.00", 0, kInvalidFrequency},
      {"14.250.000", 0, kInvalidFrequency},
      {"1A.250.00", 0, kInvalidFrequency},
      {"14.250-00", 0, kInvalidFrequency},
      {"14.250.00x", 0, kInvalidFrequency},
      {"14.250", 0, kInvalidFrequency},
      // 8 to 10 characters in all, blanks included
      {"1.000.0", 0, kInvalidFrequency},
      {"  14.250.00", 0, kInvalidFrequency},
      {"144.250.00 ", 0, kInvalidFrequency},
      {"", 0, kInvalidFrequency},
  };
  for (const Case& c : cases) {
    Parsed<Frequency> p = parse_frequency(c.text);
    EXPECT_EQ(p.error, c.error) << '"' << c.text << '"';
    if (c.error == nullptr) {
      EXPECT_EQ(p.value.hz(), c.hz) << '"' << c.text << '"';
    }
  }
}

TEST(RadioValues, ModeTextsParseToTheModeTable) {
  struct Case {
    const char* text;
    std::optional<Mode> mode;
  };
  const Case cases[] = {
      {"usb", Mode::usb}, {"LSBX", Mode::lsb}, {"FMN", Mode::fm}, {"AM", Mode::am},
      {"cw", Mode::cw},   {"L", std::nullopt}, {"", std::nullopt}, {" USB", std::nullopt},
  };
  for (const Case& c : cases) {
    Parsed<Mode> p = parse_mode(c.text);
    EXPECT_EQ(p.error, c.mode ? nullptr : kUnknownMode) << c.text;
    if (c.mode) {
      EXPECT_EQ(p.value, *c.mode) << c.text;
    }
  }
}

TEST(RadioValues, MemoryTextsParseToChannelNumbers) {
  struct Case {
    const char* text;
    int channel;  // -1: "Invalid memory channel"
  };
  // Whether the radio has the channel is for the command to say: 100
  // parses, and selecting it is an error.
  const Case cases[] = {
      {"7", 7},     {" 45 ", 45}, {"012", 12},  {"100", 100}, {"00000000000000100", 100},
      {"", -1},     {"abc", -1},  {"1A", -1},   {"-1", -1},   {"12X", -1},
  };
  for (const Case& c : cases) {
    Parsed<uint16_t> p = parse_memory_channel(c.text);
    EXPECT_EQ(p.error, c.channel < 0 ? kInvalidChannel : nullptr) << c.text;
    if (c.channel >= 0) {
      EXPECT_EQ(p.value, c.channel) << c.text;
    }
  }
  // A long run of digits stays above every channel, within 16 bits.
  EXPECT_GT(parse_memory_channel("65541").value, 99);
}

class RadioValuesTest : public SimRadioTest {
 protected:
  std::optional<int> ends(const std::function<void()>& run) {
    try {
      run();
    } catch (const pc::ProgramExit& e) {
      return e.status;
    }
    return std::nullopt;
  }
};

// A value no text could name is refused as the command refuses a text.
TEST_F(RadioValuesTest, ValuesGetTheCommandsChecks) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* message;
  };
  const Case cases[] = {
      {"NoFrequency", [this] { set_frequency(station(), Frequency(0)); }, "What frequency?"},
      {"OnlyUnitsOfHertz", [this] { set_frequency(station(), Frequency(9)); }, "What frequency?"},
      {"AThousandMegahertz", [this] { set_frequency(station(), Frequency(1000000000)); },
       "Incomplete or invalid frequency"},
      {"ChannelNoFrameCarries", [this] { select_memory(station(), 100); }, "Invalid memory channel"},
      {"ParsedError", [this] { set_mode(station(), parse_mode("XYZ")); }, "Unknown mode"},
  };
  for (const Case& c : cases) {
    AudienceScope batch(station(), Audience::batch);
    output_.clear();
    take_heard();
    EXPECT_EQ(ends(c.run), 1) << c.name;
    EXPECT_EQ(output_.text(), std::string("ERROR! - ") + c.message + "\n") << c.name;
    EXPECT_TRUE(take_heard().empty()) << c.name;
  }
}

// A frequency past the model's field is refused before anything is sent:
// the field would drop its top digit and tune another frequency.
TEST_F(RadioValuesTest, FrequenciesPastTheModelsFieldAreRefused) {
  struct Case {
    const char* model;
    const char* frequency;
  };
  const Case cases[] = {
      {"IC-735", "144.250.00"}, {"IC-735", "100.000.0"}, {"Argonaut", "430.000.0"},
      {"Paragon", "144.250.00"}, {"Paragon", "100.000.0"}, {"IC-271", "999.999.99"},
  };
  for (const Case& c : cases) {
    use_radio(c.model);
    const bool carried = std::string(c.model) == "IC-271";
    AudienceScope batch(station(), Audience::batch);
    output_.clear();
    take_heard();
    EXPECT_EQ(ends([&] { execute_command(station(), std::string("FREQ=") + c.frequency); }),
              carried ? std::nullopt : std::optional<int>(1))
        << c.model << ' ' << c.frequency;
    EXPECT_EQ(output_.text(), carried ? "" : "ERROR! - Incomplete or invalid frequency\n") << c.model;
    EXPECT_EQ(take_heard().empty(), !carried) << c.model << ' ' << c.frequency;
  }
}

struct FrameCase {
  const char* name;
  const char* model;
  const char* frequency;  // as a FREQ command carries it and F2 takes it
  const char* hz;         // as a network client sets it
  Bytes bytes;            // what the radio hears
};

std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.name; }

class FrequencyFrames : public RadioValuesTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  FrequencyFrames() { use_radio(GetParam().model); }
  // The bytes `set` puts on the line, from a fresh operating state.
  Bytes heard(const std::function<void()>& set) {
    station().radio.vfo_letter = 0;
    take_heard();
    set();
    return take_heard();
  }
};

// The FREQ command, its value, the frequency typed in F2 and the one a
// network client sets reach the radio as one value: the same frame.
TEST_P(FrequencyFrames, EveryWayInMakesOneFrame) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(heard([&] { execute_command(station(), std::string("FREQ=") + c.frequency); }), c.bytes) << "command";
  EXPECT_EQ(heard([&] { set_frequency(station(), parse_frequency(c.frequency)); }), c.bytes) << "value";
  EXPECT_EQ(heard([&] {
              machine().schedule_in(1000, [&] { type(std::string(c.frequency) + "\r"); });
              enter_frequency(station());
            }),
            c.bytes)
      << "F2";
  control::SessionId id = control::open_session(station());
  ASSERT_GE(id, 0);
  EXPECT_EQ(heard([&] {
              control::receive(station(), id, std::string("F ") + c.hz + "\n");
              control::serve_control_port(station());
              machine().wait_us(500000);
            }),
            c.bytes)
      << "network";
  EXPECT_EQ(control::output(station(), id), "RPRT 0\n");
  control::close_session(station(), id);
  EXPECT_EQ(output_.text(), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Families, FrequencyFrames,
    ::testing::Values(
        FrameCase{"Ic271", "IC-271", "14.250.00", "14250000",
                  {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD}},
        // One digit after the kHz from 100 MHz on is tens of hertz.
        FrameCase{"Ic271VhfOneDigit", "IC-271", "144.250.5", "144250050",
                  {0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x50, 0x00, 0x25, 0x44, 0x01, 0xFD}},
        FrameCase{"Ic735FourBytes", "IC-735", "7.050.00", "7050000",
                  {0xFE, 0xFE, 0x04, 0xE0, 0x05, 0x00, 0x00, 0x05, 0x07, 0xFD}},
        FrameCase{"Ts440VfoAFirst", "TS-440", "144.250.5", "144250050",
                  {'F', 'N', '0', ';', 'F', 'A', '0', '0', '1', '4', '4', '2', '5', '0', '0', '5', '0', ';'}},
        FrameCase{"Ft747VfoAFirst", "FT-747", "14.250.0", "14250000",
                  {0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x50, 0x42, 0x01, 0x0A}},
        FrameCase{"Paragon", "Paragon", "7.050.57", "7050570", {0x00, 0x07, 0x2E, 0x00, 0x05, 0x00, 0x05, 0x07, 0x40}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What F2 does with an entry that names no frequency: a bell for a short
// one or one of zeros only, FREQ's error for a typing error, which the
// display's operator reads (with its bell) while the display goes on.
TEST_F(RadioValuesTest, FrequencyWindowEntriesThatNameNoFrequency) {
  struct Case {
    const char* typed;
    std::string shown;  // on the status row, centred; "" for the bell alone
  };
  const Case cases[] = {{"7.050.0", ""},
                        {"0.000.00", ""},
                        {"00.00.000", ""},
                        {"14.25.000", "Incomplete or invalid frequency"},
                        {"1..250.00", "Incomplete or invalid frequency"}};
  AudienceScope display(station(), Audience::main_screen);
  for (const Case& c : cases) {
    display_.bells = 0;
    take_heard();
    machine().schedule_in(1000, [&] { type(std::string(c.typed) + "\r"); });
    // Read while the message shows: it stays for 500 ms after Enter.
    std::string bar;
    const int length = static_cast<int>(c.shown.size());
    if (length > 0) machine().schedule_in(200000, [&] { bar = text_at(16, 23 + (36 - length) / 2, length); });
    EXPECT_EQ(ends([&] { enter_frequency(station()); }), std::nullopt) << c.typed;
    EXPECT_EQ(display_.bells, 1) << c.typed;
    EXPECT_EQ(bar, c.shown) << c.typed;
    EXPECT_EQ(output_.text(), "") << c.typed;
    EXPECT_TRUE(take_heard().empty()) << c.typed;
  }
}

// The units of hertz are not sent: every family tunes in steps of 10 Hz.
TEST_F(RadioValuesTest, UnitsOfHertzAreNotSent) {
  set_frequency(station(), Frequency(14250000));
  Bytes ten_hz_step = take_heard();
  set_frequency(station(), Frequency(14250009));
  EXPECT_EQ(take_heard(), ten_hz_step);
  EXPECT_EQ(station().radio.freq_hz, 0x00);
}

}  // namespace
