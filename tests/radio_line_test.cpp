// A radio not set to the catalogue's line: its owner's speed and CI-V bus
// address from the command line or the environment, kept through the setup
// windows and saved by the setup menu, and refused where the port cannot
// run them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "command/interpreter.h"
#include "host/options/options.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/pty.h"
#include "support/run_binary.h"
#include "ui/setup_windows.h"
#include "setup_fixture.h"
#include "state/station.h"

namespace {

using testing_support::Pty;
using testing_support::PtyCivRadio;
using testing_support::run_tovril;

struct OptionCase {
  const char* name;
  std::vector<const char*> args;
  std::map<std::string, std::string> environment;
  int status;
  uint16_t divisor;
  int address;
};
std::ostream& operator<<(std::ostream& os, const OptionCase& c) { return os << c.name; }

class RadioLineOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RadioLineOptions, GiveTheDivisorAndTheAddressOrEndWithStatusTwo) {
  const OptionCase& c = GetParam();
  std::vector<const char*> args = c.args;
  args.insert(args.begin(), "tovril");
  host::HostOptions o;
  auto lookup = [&c](const std::string& name) -> std::optional<std::string> {
    auto it = c.environment.find(name);
    if (it == c.environment.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(host::parse_command_line(static_cast<int>(args.size()), args.data(), o, lookup), c.status);
  if (c.status != host::kGoOn) return;
  EXPECT_EQ(o.baud_divisor, c.divisor);
  EXPECT_EQ(o.civ_address, c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioLineOptions,
    ::testing::Values(
        OptionCase{"Neither", {}, {}, host::kGoOn, 0, -1},
        OptionCase{"Both", {"--baud=9600", "--civ-address=58"}, {}, host::kGoOn, 12, 0x58},
        OptionCase{"AddressWithPrefix", {"--civ-address=0x5a"}, {}, host::kGoOn, 0, 0x5A},
        OptionCase{"AddressWithSuffix", {"--civ-address=5Ah"}, {}, host::kGoOn, 0, 0x5A},
        OptionCase{
            "FromTheEnvironment", {}, {{"TOVRIL_BAUD", "19200"}, {"TOVRIL_CIV_ADDRESS", "04"}}, host::kGoOn, 6, 0x04},
        OptionCase{"LineOverEnvironment", {"--baud=4800"}, {{"TOVRIL_BAUD", "19200"}}, host::kGoOn, 24, -1},
        OptionCase{"RateNoDivisorMakes", {"--baud=9601"}, {}, 2, 0, -1},
        OptionCase{"RateTooLow", {"--baud=45"}, {}, 2, 0, -1},
        OptionCase{"RateTooHigh", {"--baud=230400"}, {}, 2, 0, -1},
        OptionCase{"RateNotANumber", {"--baud=fast"}, {}, 2, 0, -1}, OptionCase{"RateEmpty", {"--baud="}, {}, 2, 0, -1},
        OptionCase{"AddressOfTheController", {"--civ-address=E0"}, {}, 2, 0, -1},
        OptionCase{"AddressZero", {"--civ-address=0"}, {}, 2, 0, -1},
        OptionCase{"AddressTooLong", {"--civ-address=158"}, {}, 2, 0, -1},
        OptionCase{"AddressNotHex", {"--civ-address=5G"}, {}, 2, 0, -1}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

class RadioLineBinary : public ::testing::Test {
 protected:
  RadioLineBinary() {
    dir_ = std::filesystem::temp_directory_path() / ("tovril-radio-line-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  ~RadioLineBinary() override { std::filesystem::remove_all(dir_); }
  // Runs the program to its end: its exit status and its standard error.
  std::pair<int, std::string> run_for_errors(const std::vector<std::string>& args,
                                             const std::map<std::string, std::string>& env) {
    int err[2];
    if (::pipe(err) != 0) return {-1, ""};
    pid_t pid = testing_support::start_tovril(args, dir_, env, -1, err[1]);
    ::close(err[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(err[0]);
    int wait_status = 0;
    if (::waitpid(pid, &wait_status, 0) != pid) return {-1, text};
    return {testing_support::exit_status(wait_status), text};
  }
  std::filesystem::path dir_;
};

// A value the program cannot take is named as the operator gave it: on the
// command line by its option, from the environment by its variable.
TEST_F(RadioLineBinary, ABadValueIsNamedAsTheOperatorGaveIt) {
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string said;
  } cases[] = {
      {{"--baud=9601"}, {}, "tovril: --baud=9601: not a rate the serial port makes"},
      {{}, {{"TOVRIL_BAUD", "9601"}}, "tovril: TOVRIL_BAUD=9601: not a rate the serial port makes"},
      {{"--civ-address=E0"}, {}, "tovril: --civ-address=E0: not a CI-V address"},
      {{}, {{"TOVRIL_CIV_ADDRESS", "E0"}}, "tovril: TOVRIL_CIV_ADDRESS=E0: not a CI-V address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> args = c.args;
    args.push_back("FREQ=7.050.00");
    std::map<std::string, std::string> env = c.env;
    env["TOVRIL_COM1"] = "none";
    auto [status, errors] = run_for_errors(args, env);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors.rfind(c.said, 0), 0u) << errors;
  }
}

// An IC-735 whose owner set it to 9600 bit/s and address 58h: the radio
// answers only at that speed and address.
TEST_F(RadioLineBinary, RadioAt9600AndAddress58AnswersWithTheOptionsOnly) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PtyCivRadio radio(pty.master(), B9600, 0x58);
  auto r = run_tovril({"--baud=9600", "--civ-address=58", "RADIO=IC-271", "FREQ=7.050.00", "MODE=LSB", "--status"},
                      dir_, {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, " 7.050.00 LSB\n");
  // The same from the environment, beside TOVRIL_COM1.
  r = run_tovril({"RADIO=IC-271", "FREQ=14.070.00"}, dir_,
                 {{"TOVRIL_COM1", pty.slave()}, {"TOVRIL_BAUD", "9600"}, {"TOVRIL_CIV_ADDRESS", "58"}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  int answered = radio.answered();
  EXPECT_GT(answered, 0);
  // At the catalogue's 1200 bit/s and address 20h the interface echoes and
  // the radio says nothing.
  r = run_tovril({"RADIO=IC-271", "FREQ=7.050.00"}, dir_, {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "ERROR! - No reply from radio\n");
  EXPECT_EQ(radio.answered(), answered);
}

// The simulated radio moves with the address, and stays the model named:
// an IC-735 with its four-byte frequency field.
TEST_F(RadioLineBinary, SimulatedRadioAnswersAtTheOwnersAddress) {
  auto r =
      run_tovril({"--civ-address=58", "RADIO=IC-735", "FREQ=7.050.00", "--status"}, dir_, {{"TOVRIL_COM1", "sim"}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, " 7.050.00 USB\n");
}

TEST_F(RadioLineBinary, RateTheDeviceCannotRunIsRefusedBeforeTheLineIsUsed) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  testing_support::PtyBus bus(pty.master(), true);
  // 115200 / 8: the UART makes it, termios has no such speed.
  auto [status, text] = run_for_errors({"--baud=14400", "FREQ=7.050.00"}, {{"TOVRIL_COM1", pty.slave()}});
  EXPECT_EQ(status, 2);
  EXPECT_EQ(text, "tovril: COM1 (" + pty.slave() + ") cannot run at 14400 bit/s\n");
  EXPECT_TRUE(bus.heard().empty());
}

using setup_testing::SetupFixture;

class RadioLineSetup : public SetupFixture {
 protected:
  RadioLineSetup() { setup_active(station()) = 1; }
};

// The serial port window chooses the model in use again: its owner's line
// stays, and the setup menu writes it into the record's divisor and code.
TEST_F(RadioLineSetup, SerialPortWindowKeepsTheOwnersLineAndTheFileHoldsIt) {
  line_override(station()) = {.baud_divisor = 12, .bus_address = 0x58};
  command("RADIO=IC-735");
  EXPECT_EQ(station().settings.radio_code, 0x0058);
  EXPECT_EQ(station().settings.baud_divisor, 12);
  line_override(station()) = {};
  steps({[&] { type("\x1b"); }});
  serial_port_window(station());
  EXPECT_EQ(station().settings.radio_code, 0x0058);
  EXPECT_EQ(station().settings.baud_divisor, 12);
  ASSERT_TRUE(save_settings(station()));
  std::string file = read_file(kSettingsFileName);
  ASSERT_EQ(file.size(), 74u);
  EXPECT_EQ(static_cast<uint8_t>(file[34]), 0x58);
  EXPECT_EQ(static_cast<uint8_t>(file[35]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(file[40]), 12);
  EXPECT_EQ(static_cast<uint8_t>(file[41]), 0);
  EXPECT_EQ(std::string(file.data() + 19), "IC-735");
}

struct ModelCase {
  const char* name;
  const char* command;
  LineOverride line;
  uint16_t code;
  uint16_t divisor;
};
std::ostream& operator<<(std::ostream& os, const ModelCase& c) { return os << c.name; }

class RadioLineModels : public SetupFixture, public ::testing::WithParamInterface<ModelCase> {};

// IC-735 at 9600 bit/s and address 58h in use when RADIO= runs.
TEST_P(RadioLineModels, RadioCommandSetsTheLine) {
  station().settings.radio_code = 0x0058;
  station().settings.baud_divisor = 12;
  set_text(station().settings.radio_name, "IC-735");
  line_override(station()) = GetParam().line;
  command(GetParam().command);
  EXPECT_EQ(station().settings.radio_code, GetParam().code);
  EXPECT_EQ(station().settings.baud_divisor, GetParam().divisor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioLineModels,
    ::testing::Values(ModelCase{"SameModelKeepsItsLine", "RADIO=ic-735", {}, 0x0058, 12},
                      ModelCase{"AnotherModelTakesTheCatalogues", "RADIO=IC-751", {}, 0x001C, 96},
                      ModelCase{"AnotherFamilyTakesTheCatalogues", "RADIO=TS-440", {}, 0x0100, 24},
                      ModelCase{"OverrideHoldsForAnotherModel", "RADIO=IC-751", {12, 0x5A}, 0x005A, 12},
                      ModelCase{"AddressOnlyWhereTheFamilyHasOne", "RADIO=TS-440", {12, 0x5A}, 0x0100, 12}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

}  // namespace
