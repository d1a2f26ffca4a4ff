/*
 * Types command lines into the interpreter as an operator would and checks what each leaves
 * behind: nibble-coded values in the station's radio state, text and codes in its settings, lines
 * on standard output, bells on the display. The same error takes different routes by audience: in
 * a batch scope it is written to standard output, and a bad radio command also yields exit status
 * 1, while interactively it shows on the screen and the program goes on. State carries over from
 * one command to the next within a test, so several checks depend on the order of the commands
 * before them. The last test looks up radio models directly, without a command.
 */
#include <gtest/gtest.h>

#include "state/audience.h"
#include "state/catalogue.h"
#include "command/interpreter.h"
#include "radio/family.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

class InterpreterTest : public ProgramTest {};

struct BatchError {
  const char* command;
  const char* message;
};

// Makes a failing parameter show up as its command text instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const BatchError& e) { return os << e.command; }

class BatchErrorTest : public ProgramTest, public ::testing::WithParamInterface<BatchError> {
 protected:
  // Held for the whole test, so the command runs as in a batch; the base class is built first,
  // which is what makes station() usable here.
  AudienceScope batch_{station(), Audience::batch};
};

// A value in the returned optional means that the program is to end with that status; an empty one
// means that it goes on. The output is compared whole, so for MODE=XYZ it must be exactly "ERROR!
// - Unknown mode" and a newline, with the bell on the display and not among the characters
// written.
TEST_P(BatchErrorTest, RadioCommandErrorEndsTheProgram) {
  std::optional<int> status = command(GetParam().command);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(output_.text(), std::string("ERROR! - ") + GetParam().message + "\n");
  EXPECT_EQ(display_.bells, 1);
}

// Each group fails at a different check. FREQ=1.000.0 has 12 characters and two blanks before
// 14.250.00 make 16, both just outside the accepted length; FREQUENCY=7.05 has 14, so its length
// passes and its form must be what stops it. FREQ=0.000.00 is well formed but zero, hence its own
// message. MEMO=100 needs three digits where a channel has two, and leading zeros do not hide
// that.
INSTANTIATE_TEST_SUITE_P(
    Messages, BatchErrorTest,
    ::testing::Values(BatchError{"FREQ=14.25", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=14.250.000.0", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=0.000.00", "What frequency?"},
                      BatchError{"FREQ=1A.250.00", "Incomplete or invalid frequency"},
                      // a typing error must not tune the part that reads
                      BatchError{"FREQ=14.2x0.00", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=14.250.0x", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=14.250-00", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=1234.25.0", "Incomplete or invalid frequency"},
                      BatchError{"FREQUENCY=7.05", "Incomplete or invalid frequency"},
                      // 13 to 15 characters in all
                      BatchError{"FREQ=1.000.0", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=  14.250.00", "Incomplete or invalid frequency"},
                      // the kHz field has three digits: fewer is a typing error
                      BatchError{"FREQ=14.25.00", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=144.25.00", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=14.2.000", "Incomplete or invalid frequency"},
                      BatchError{"FREQ=7. 50.00", "Incomplete or invalid frequency"},
                      // a channel that is no decimal number, or that no
                      // memory frame carries, selects nothing
                      BatchError{"MEMO=abc", "Invalid memory channel"}, BatchError{"MEMO=1A", "Invalid memory channel"},
                      BatchError{"MEMO=12X", "Invalid memory channel"}, BatchError{"MEMO=-1", "Invalid memory channel"},
                      BatchError{"MEMO=999", "Invalid memory channel"},
                      BatchError{"MEMO=100", "Invalid memory channel"},
                      BatchError{"MEMO=00000000000000100", "Invalid memory channel"},
                      BatchError{"MEMO=", "Invalid memory channel"}, BatchError{"MEMO", "Invalid memory channel"},
                      BatchError{"MODE=XYZ", "Unknown mode"}, BatchError{"MODE=L", "Unknown mode"}));

// The digits are stored as typed, one per nibble: 144.250.57 becomes 0x144, 0x250 and 0x57, not
// the binary numbers 144, 250 and 57. The last field counts tens of hertz. A blank in front of its
// digit reads as zero, so ". 0" is accepted there, although a blank in the kHz field is an error.
TEST_F(InterpreterTest, FrequencyFieldsLandAsNibbles) {
  struct Case {
    const char* command;
    uint16_t mhz, khz, hz;
  };
  const Case cases[] = {
      {"freq=14.250.00", 0x14, 0x250, 0x00},
      {"FREQ=144.250.57", 0x144, 0x250, 0x57},
      {"FREQ=1.800.00", 0x1, 0x800, 0x00},
      {"FREQ=14.251. 0", 0x14, 0x251, 0x0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(command(c.command).has_value()) << c.command;
    EXPECT_EQ(station().radio.freq_mhz, c.mhz) << c.command;
    EXPECT_EQ(station().radio.freq_khz, c.khz) << c.command;
    EXPECT_EQ(station().radio.freq_hz, c.hz) << c.command;
  }
}

// Channel 45 is kept as 0x45, which is 69 in binary, so code that counts channels must convert
// first. Blanks around the number and a leading zero are dropped: 012 gives the same 0x12 as 12.
TEST_F(InterpreterTest, MemoryChannelLandsAsNibbles) {
  struct Case {
    const char* command;
    uint16_t channel;
  };
  const Case cases[] = {
      {"MEMO=7", 0x07}, {"memo=12", 0x12}, {"MEMO=99", 0x99}, {"MEMO= 45 ", 0x45}, {"MEMO=012", 0x12},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(command(c.command).has_value()) << c.command;
    EXPECT_EQ(station().radio.memory_channel, c.channel) << c.command;
  }
  // The output is gathered over all the cases, so one check shows that none of them wrote a
  // message.
  EXPECT_EQ(output_.text(), "");
}

// Only as many characters as the table's name has are compared, in either case. LSBX therefore
// matches LSB at index 3 and FMN matches FM at index 1, while text shorter than a name, such as L,
// matches nothing.
TEST_F(InterpreterTest, ModeLookupComparesOverTheNameLength) {
  const std::pair<const char*, int> cases[] = {{"MODE=lsb", 3}, {"MODE=LSBX", 3}, {"MODE=FMN", 1}, {"MODE=usb", 4}};
  for (auto [text, index] : cases) {
    EXPECT_FALSE(command(text).has_value()) << text;
    EXPECT_EQ(station().radio.mode_index, index) << text;
  }
}

// The attribute byte holds the foreground in the low nibble and the background in the high one:
// yellow (14) on blue (1) is 0x1E. A background loses its bright bit, so LT.BLUE (9) is stored as
// 1 and YELLOW as 6, giving 0x6E. Names match by their beginning, so BLUEISH counts as BLUE, and
// the unknown background name beside it leaves 0 in the high nibble.
TEST_F(InterpreterTest, ColourCommands) {
  command("FREQ_COLOR=YELLOW,BLUE");
  EXPECT_EQ(station().settings.freq_color, 0x1E);
  command("TEXT_COLOR=LT.WHITE,LT.BLUE");
  EXPECT_EQ(station().settings.text_color, 0x1F);
  command("BORDER_COLOR=YELLOW,YELLOW");
  EXPECT_EQ(station().settings.border_color, 0x6E);
  command("HILITE_COLOR=BLUEISH,nonsense");
  EXPECT_EQ(station().settings.hilite_color, 0x01);
  command("HILITE_COLOR=,RED");  // no foreground name: unchanged
  EXPECT_EQ(station().settings.hilite_color, 0x01);
  EXPECT_EQ(radio_sends(station()), 0u) << "settings commands, not radio commands";
}

// Each station has its own audience: a run open on one leaves another's
// as it was.
TEST_F(InterpreterTest, EachStationHasItsOwnAudience) {
  pc::Machine other_machine(std::make_unique<pc::VirtualClock>());
  Station other(other_machine);
  // Both scopes are declared after the stations they refer to, so they close before either station
  // is destroyed.
  AudienceScope batch(station(), Audience::batch);
  AudienceScope lines(other, Audience::plain_lines);
  EXPECT_EQ(current_audience(station()), Audience::batch);
  EXPECT_EQ(current_audience(other), Audience::plain_lines);
  EXPECT_FALSE(operator_reads_reports(station()));
  EXPECT_TRUE(operator_reads_reports(other));
  EXPECT_FALSE(audience_open(other, Audience::batch));
}

// The zone name takes exactly three characters, and the offset is read only if a comma follows
// them. In "ET,3" the third character is the comma itself, so no offset is found and -5 remains.
TEST_F(InterpreterTest, TimeZoneAndCallsign) {
  command("TIME_ZONE=EST,-5");
  EXPECT_STREQ(station().settings.zone_name, "EST");
  EXPECT_EQ(station().settings.hour_offset, -5);
  command("TIME_ZONE=ET,3");  // the comma goes into the name, the offset stays
  EXPECT_STREQ(station().settings.zone_name, "ET,");
  EXPECT_EQ(station().settings.hour_offset, -5);
  // The callsign is put in capitals and cut to six characters; an empty value keeps the one
  // already set.
  command("CALLSIGN=w1aw/portable extra");
  EXPECT_STREQ(station().settings.callsign, "W1AW/P");
  command("CALLSIGN=");
  EXPECT_STREQ(station().settings.callsign, "W1AW/P");
}

// The name is stored as the catalogue spells it, not as typed. The divisor divides the UART's
// 115200 baud: 24 gives 4800 and 96 gives 1200.
TEST_F(InterpreterTest, RadioSelectsModelAndLineSettings) {
  command("RADIO=ts-440");
  EXPECT_STREQ(station().settings.radio_name, "TS-440");
  EXPECT_EQ(station().settings.radio_code, 0x0100);
  EXPECT_EQ(station().settings.baud_divisor, 24);
  EXPECT_EQ(station().settings.serial_options, 0x0731);
  EXPECT_EQ(station().radio.radio_changed, 1);
  command("RADIO=DELTA II");
  EXPECT_STREQ(station().settings.radio_name, "Delta II");
  EXPECT_EQ(station().settings.baud_divisor, 96);
  EXPECT_EQ(station().settings.serial_options, 0x0331);
  EXPECT_EQ(station().radio.four_byte_freq, 1);
}

// The blank at the end counts as part of the name, so no model matches, and the radio set before
// stays complete: name, code and the changed flag.
TEST_F(InterpreterTest, UnknownRadioChangesNothing) {
  command("RADIO=TS-440 ");
  EXPECT_STREQ(station().settings.radio_name, "IC-271");
  EXPECT_EQ(station().settings.radio_code, 0x0020);
  EXPECT_EQ(station().radio.radio_changed, 0);
  // Interactive: the message shows on the message bar, and the program goes on.
  EXPECT_EQ(display_.bells, 1);
}

// The wait runs on the virtual clock, inside the command itself, so the time can be compared
// exactly and the test takes no real three seconds.
TEST_F(InterpreterTest, UnknownCommandInteractiveShowsRowTwentyForThreeSeconds) {
  uint64_t start = machine().now_us();
  command("hello");
  EXPECT_EQ(machine().now_us() - start, 3000000u);
  EXPECT_EQ(display_.bells, 1);
  // The row was blanked again after the three seconds.
  EXPECT_EQ(row_text(20), std::string(80, ' '));
  EXPECT_EQ(output_.text(), "");
}

TEST_F(InterpreterTest, UnknownCommandInBatchGoesToStandardOutput) {
  AudienceScope batch(station(), Audience::batch);
  // Unlike a bad radio command, an unknown one does not end a batch: no exit status comes back.
  EXPECT_FALSE(command("hello").has_value());
  EXPECT_EQ(output_.text(), "ERROR! Unknown command: HELLO\n");
  EXPECT_EQ(display_.bells, 1);  // on the display, never in the output
}

// The text after the equals sign keeps its case and stays a single argument, blanks included. An
// empty text starts nothing, so the count of runs stays at one.
TEST_F(InterpreterTest, ExecRunsTheShellWithTheTextAsWritten) {
  command("EXEC=ls -l MyFile");
  ASSERT_EQ(runner_.runs.size(), 1u);
  EXPECT_EQ(runner_.runs[0].program, "/bin/sh");
  EXPECT_EQ(runner_.runs[0].args, (std::vector<std::string>{"/c", "ls -l MyFile"}));
  EXPECT_EQ(station().radio.program_ran, 1);
  command("EXEC=");
  EXPECT_EQ(runner_.runs.size(), 1u);
}

TEST_F(InterpreterTest, PortSelectsTableEntry) {
  // The table counts from zero, so COM3 reads entry 2. The address is put there first to give the
  // command a known value to copy.
  station().settings.com_address[2] = 0x3E0;
  command("PORT=com3");
  EXPECT_STREQ(station().settings.port_name, "COM3");
  EXPECT_EQ(station().settings.port_address, 0x3E0);
  EXPECT_EQ(station().settings.port_irq, 2);
  // The earlier command may have rung too, so only the rise in the count is checked. The refused
  // COM5 leaves COM3 selected.
  int bells = display_.bells;
  command("PORT=COM5");
  EXPECT_STREQ(station().settings.port_name, "COM3");
  EXPECT_GT(display_.bells, bells);
}

using Catalogue = ProgramTest;

// A lookup returns the model's code, or -1 if the whole name does not match: IC-27 is only the
// beginning of IC-271. It also writes single_vfo_receiver into the station as a side effect, so
// the order matters here: IC-R7000 sets the flag and the next lookup must clear it.
TEST_F(Catalogue, HoldsFortyModelsAndFlags) {
  EXPECT_EQ(kRadioModelCount, 40);
  EXPECT_EQ(find_radio_model(station(), "IC-27"), -1);
  EXPECT_EQ(find_radio_model(station(), "IC-R7000"), 0x0008);
  EXPECT_EQ(station().radio.single_vfo_receiver, 1);
  EXPECT_EQ(find_radio_model(station(), "ic-r7100"), 0x0034);
  EXPECT_EQ(station().radio.single_vfo_receiver, 0);
  EXPECT_EQ(find_radio_model(station(), "Paragon"), 0x0302);
}

}  // namespace
