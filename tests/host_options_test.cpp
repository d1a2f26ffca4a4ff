// The host's options: how the command line is sorted into options and
// commands, and the options as a script or an operator uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "host/options/options.h"
#include "state/catalogue.h"
#include "support/run_binary.h"

namespace {

using host::HostOptions;
using testing_support::run_tovril;

// The map is captured by value, so the lookup stays valid after the argument is gone. A name not
// in the map gives nullopt, which keeps an unset variable apart from one set to nothing.
host::Lookup environment(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

int parse(std::vector<const char*> args, HostOptions& options, std::map<std::string, std::string> vars = {}) {
  // The parser expects the program name as argument 0, and the count includes it: two arguments
  // from a test make a count of 3.
  args.insert(args.begin(), "tovril");
  return host::parse_command_line(static_cast<int>(args.size()), args.data(), options, environment(vars));
}

TEST(HostOptionParsing, OptionsAnywhereCommandsInTheirOrder) {
  HostOptions o;
  // Options stand before, between and after the commands, to show that taking them out does not
  // disturb the order of the rest.
  EXPECT_EQ(parse({"FREQ=14.250.00", "--trace=t.log", "MODE=USB", "--status", "--mono"}, o), host::kGoOn);
  EXPECT_EQ(o.commands, (std::vector<std::string>{"FREQ=14.250.00", "MODE=USB"}));
  EXPECT_EQ(o.trace_path, "t.log");
  EXPECT_TRUE(o.report_status);
  EXPECT_TRUE(o.mono);
}

TEST(HostOptionParsing, PttLineAndTimeOut) {
  HostOptions none;
  EXPECT_EQ(parse({"--listen"}, none), host::kGoOn);
  EXPECT_EQ(none.ptt_line, "");
  EXPECT_EQ(none.ptt_timeout_s, 180);
  HostOptions rts;
  EXPECT_EQ(parse({"--ptt=rts", "--ptt-timeout=30"}, rts), host::kGoOn);
  EXPECT_EQ(rts.ptt_line, "rts");
  EXPECT_EQ(rts.ptt_timeout_s, 30);
  HostOptions dtr;
  EXPECT_EQ(parse({"--ptt=dtr"}, dtr), host::kGoOn);
  EXPECT_EQ(dtr.ptt_line, "dtr");
}

// The same variable is set in the first two cases, so only the option on the command line can
// account for the different path in the second.
TEST(HostOptionParsing, VariableStandsInOnlyForAnOptionNotGiven) {
  HostOptions from_env;
  EXPECT_EQ(parse({}, from_env, {{"TOVRIL_TRACE", "env.log"}}), host::kGoOn);
  EXPECT_EQ(from_env.trace_path, "env.log");
  HostOptions given;
  EXPECT_EQ(parse({"--trace=line.log"}, given, {{"TOVRIL_TRACE", "env.log"}}), host::kGoOn);
  EXPECT_EQ(given.trace_path, "line.log");
  HostOptions empty;
  EXPECT_EQ(parse({}, empty, {{"TOVRIL_TRACE", ""}}), host::kGoOn);
  EXPECT_EQ(empty.trace_path, "");
}

TEST(HostOptionParsing, BadOptionsEndWithStatusTwo) {
  // Covers unknown names, a missing value, a value given to a plain switch, a lone dash, a PTT
  // line in the wrong case, and time-outs that are out of range or not wholly digits. The good
  // command after each one must not rescue the run.
  for (const char* bad :
       {"--frobnicate", "-x", "--trace", "--mono=1", "--status=yes", "-", "--ptt", "--ptt=cts", "--ptt=RTS",
        "--ptt-timeout=0", "--ptt-timeout=3601", "--ptt-timeout=10s", "--ptt-timeout="}) {
    HostOptions o;
    EXPECT_EQ(parse({bad, "FREQ=14.250.00"}, o), 2) << bad;
  }
}

TEST(HostOptionTable, EveryOptionHasASpellingAnActionAndAHelpLine) {
  for (const host::HostOption& o : host::host_options()) {
    // rfind from position 0 can match only at the start, so a result of 0 means that the name
    // begins with the dashes.
    EXPECT_EQ(std::string(o.name).rfind("--", 0), 0u) << o.name;
    EXPECT_NE(o.action, nullptr) << o.name;
    EXPECT_NE(host::usage_text().find(o.help), std::string::npos) << o.name;
  }
}

class HostOptionBinary : public ::testing::Test {
 protected:
  HostOptionBinary() {
    // The process id and the test's name keep the folders of tests running side by side apart.
    dir = std::filesystem::temp_directory_path() / ("tovril-opt-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~HostOptionBinary() override { std::filesystem::remove_all(dir); }
  // A file that does not exist reads as an empty string, so a missing trace shows up as a failed
  // comparison in the caller.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
  const std::map<std::string, std::string> sim{{"TOVRIL_COM1", "sim"}};
};

TEST_F(HostOptionBinary, ShortHelpVersionAndTitleAgree) {
  auto help = run_tovril({"--help"}, dir);
  auto h = run_tovril({"-h"}, dir);
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.output, help.output);
  auto v = run_tovril({"--version"}, dir);
  EXPECT_EQ(v.output, "tovril " TOVRIL_VERSION "\n");
}

TEST_F(HostOptionBinary, ModelListIsTheCatalogueLineByLine) {
  auto r = run_tovril({"--list-models"}, dir);
  EXPECT_EQ(r.status, 0);
  std::istringstream lines(r.output);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "Model     Family     CI-V  Line            Frequencies");
  int i = 0;
  while (std::getline(lines, line)) {
    // Stops before radio_models is read past its end if the program prints too many lines; the
    // count after the loop catches too few.
    ASSERT_LT(i, kRadioModelCount) << line;
    // The added space makes the whole name match, so a longer name that merely begins the same way
    // does not pass.
    EXPECT_EQ(line.rfind(std::string(radio_models[i].name) + " ", 0), 0u) << line;
    ++i;
  }
  EXPECT_EQ(i, kRadioModelCount);
  // What an owner sets the radio to and what it can be tuned to; no
  // internal codes or variant numbers.
  EXPECT_NE(r.output.find("\nIC-271    ICOM CI-V  20h   1200 bit/s 8N1  up to 999.999.99 MHz\n"), std::string::npos);
  // The line breaks at both ends make the search match a whole row, column spacing included. The
  // heading supplies the break before the first model.
  EXPECT_NE(r.output.find("\nIC-735    ICOM CI-V  04h   1200 bit/s 8N1  up to 99.999.99 MHz\n"), std::string::npos);
  EXPECT_NE(r.output.find("\nTS-440    Kenwood    -     4800 bit/s 8N2  up to 999.999.99 MHz\n"), std::string::npos);
  EXPECT_NE(r.output.find("\nFT-1000   Yaesu      -     4800 bit/s 8N2  up to 999.999.99 MHz\n"), std::string::npos);
  EXPECT_NE(r.output.find("\nParagon   Ten-Tec    -     1200 bit/s 8N1  up to 99.999.99 MHz\n"), std::string::npos);
  EXPECT_EQ(r.output.find("code"), std::string::npos);
  EXPECT_EQ(r.output.find("variant"), std::string::npos);
}

TEST_F(HostOptionBinary, StatusReadsTheSimulatedRadioBack) {
  // The frequency comes back from the simulated radio after the commands were carried out,
  // although all of them are in one command line.
  auto r = run_tovril({"RADIO=TS-440", "FREQ=14.250.00", "--status"}, dir, sim);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "14.250.00 USB   VFO-A\n");
  r = run_tovril({"--status"}, dir, {{"TOVRIL_COM1", "none"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "ERROR! - No reply from radio\n");
}

// The first `count` bytes of one direction of a trace, read from its lines
// in order: how a frame falls into bursts depends on when the host ran the
// program, and a pause cuts it between any two bytes.
std::vector<uint8_t> traced_bytes(const std::string& trace, const std::string& direction, size_t count) {
  // A line such as " COM1 TX  FE FE 20 |" adds FE, FE and 20: the hex part runs from the mark to
  // the bar. Lines of the other direction are skipped, and a trace with too few bytes gives a
  // shorter vector, which then fails the comparison.
  std::vector<uint8_t> bytes;
  std::istringstream lines(trace);
  const std::string mark = " COM1 " + direction + "  ";
  for (std::string line; std::getline(lines, line) && bytes.size() < count;) {
    size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    size_t from = at + mark.size();
    std::istringstream hex(line.substr(from, line.find(" |", from) - from));
    // The byte is read as unsigned because extraction into a uint8_t would take a single character
    // instead of a hex number. The count is tested first, so nothing beyond the wanted bytes is
    // taken.
    for (unsigned byte; bytes.size() < count && hex >> std::hex >> byte;) bytes.push_back(static_cast<uint8_t>(byte));
  }
  return bytes;
}

TEST_F(HostOptionBinary, TraceHoldsTheFrameAndItsEcho) {
  auto r = run_tovril({"--trace=t.log", "FREQ=14.250.00"}, dir, sim);
  EXPECT_EQ(r.status, 0) << r.output;
  std::string trace = read("t.log");
  // The CI-V frame to set a frequency: two FE to open, to address 20h from E0h, command 05, the
  // data and FD to close. The data is BCD with the lowest digit pair first, so 14,250,000 Hz, or
  // 00 14 25 00 00, goes out as 00 00 25 14 00.
  const std::vector<uint8_t> frame{0xFE, 0xFE, 0x20, 0xE0, 0x05, 0x00, 0x00, 0x25, 0x14, 0x00, 0xFD};
  EXPECT_EQ(traced_bytes(trace, "TX", frame.size()), frame) << trace;
  // Sender and radio share one CI-V line, so the first bytes received are the program's own frame
  // coming back, before any reply.
  EXPECT_EQ(traced_bytes(trace, "RX", frame.size()), frame) << trace;
  EXPECT_NE(trace.find(" COM1 line 1200 bit/s 8N1\n"), std::string::npos) << trace;
  // Set by the environment as well; without either, no file at all.
  r = run_tovril({"FREQ=14.250.00"}, dir, {{"TOVRIL_COM1", "sim"}, {"TOVRIL_TRACE", "env.log"}});
  EXPECT_EQ(traced_bytes(read("env.log"), "TX", frame.size()), frame);
  // Each run is added after a line of its own.
  run_tovril({"--trace=t.log", "VFO=A"}, dir, sim);
  std::string both = read("t.log");
  // The first run's text must still stand unchanged at the front, and the search from its end must
  // hit at once, so the new heading follows it directly.
  EXPECT_EQ(both.rfind(trace, 0), 0u);
  EXPECT_EQ(both.find("# tovril " TOVRIL_VERSION " serial trace, started ", trace.size()), trace.size());
  // Without this the file of the earlier runs would still be there, and the last check could not
  // tell whether a run without a trace setting had made one.
  std::filesystem::remove(dir / "t.log");
  run_tovril({"FREQ=14.250.00"}, dir, sim);
  EXPECT_FALSE(std::filesystem::exists(dir / "t.log"));
}

TEST_F(HostOptionBinary, TraceThatCannotBeWrittenStopsTheStart) {
  auto r = run_tovril({"--trace=no/such/folder/t.log", "FREQ=14.250.00"}, dir, sim);
  EXPECT_EQ(r.status, 2);
}

}  // namespace
