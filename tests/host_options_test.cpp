// The host's options: how the command line is sorted into options and
// commands, and the options as a script or an operator uses them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/options/options.h"
#include "state/catalogue.h"
#include "support/run_binary.h"

namespace {

using host::HostOptions;
using testing_support::run_tovril;

host::Lookup environment(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

int parse(std::vector<const char*> args, HostOptions& options, std::map<std::string, std::string> vars = {}) {
  args.insert(args.begin(), "tovril");
  return host::parse_command_line(static_cast<int>(args.size()), args.data(), options, environment(vars));
}

TEST(HostOptionParsing, OptionsAnywhereCommandsInTheirOrder) {
  HostOptions o;
  EXPECT_EQ(parse({"FREQ=14.250.00", "--trace=t.log", "MODE=USB", "--status", "--mono"}, o), host::kGoOn);
  EXPECT_EQ(o.commands, (std::vector<std::string>{"FREQ=14.250.00", "MODE=USB"}));
  EXPECT_EQ(o.trace_path, "t.log");
  EXPECT_TRUE(o.report_status);
  EXPECT_TRUE(o.mono);
}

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
  for (const char* bad : {"--frobnicate", "-x", "--trace", "--mono=1", "--status=yes", "-"}) {
    HostOptions o;
    EXPECT_EQ(parse({bad, "FREQ=14.250.00"}, o), 2) << bad;
  }
}

TEST(HostOptionTable, EveryOptionHasASpellingAnActionAndAHelpLine) {
  for (const host::HostOption& o : host::host_options()) {
    EXPECT_EQ(std::string(o.name).rfind("--", 0), 0u) << o.name;
    EXPECT_NE(o.action, nullptr) << o.name;
    EXPECT_NE(host::usage_text().find(o.help), std::string::npos) << o.name;
  }
}

class HostOptionBinary : public ::testing::Test {
 protected:
  HostOptionBinary() {
    dir = std::filesystem::temp_directory_path() / ("tovril-opt-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~HostOptionBinary() override { std::filesystem::remove_all(dir); }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A run with its standard error kept; one still running after 20 s (held
  // by a FIFO) is killed, its status -1.
  struct Ended {
    int status;
    std::string errors;
  };
  Ended run_with_errors(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    int err = ::open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = testing_support::start_tovril(args, dir, env, -1, err);
    ::close(err);
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{pidfd, POLLIN, 0};
    bool done = ::poll(&ended, 1, 20000) == 1;
    ::close(pidfd);
    if (!done) {
      // What holds it: a FIFO's writer waits for a reader.
      ::close(::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {done ? testing_support::exit_status(status) : -1, read("errors")};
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
  int i = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(i, kRadioModelCount) << line;
    EXPECT_EQ(line.rfind(std::string(radio_models[i].name) + " ", 0), 0u) << line;
    ++i;
  }
  EXPECT_EQ(i, kRadioModelCount);
  EXPECT_NE(r.output.find("IC-271    ICOM CI-V  code 0020h  address 20h  1200 bit/s 8N1\n"), std::string::npos);
  EXPECT_NE(r.output.find("TS-440    Kenwood    code 0100h               4800 bit/s 8N2\n"), std::string::npos);
  EXPECT_NE(r.output.find("FT-1000   Yaesu      code 0206h  variant 6    4800 bit/s 8N2\n"), std::string::npos);
}

TEST_F(HostOptionBinary, StatusReadsTheSimulatedRadioBack) {
  auto r = run_tovril({"RADIO=TS-440", "FREQ=14.250.00", "--status"}, dir, sim);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "14.250.00 USB   VFO-A\n");
  r = run_tovril({"--status"}, dir, {{"TOVRIL_COM1", "none"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "ERROR! - No reply from radio\n");
}

// The bytes of a trace's lines of one direction, one after the other: on a
// busy machine a pause of the program can cut a burst in two lines.
std::string traced_bytes(const std::string& trace, const std::string& direction) {
  std::string bytes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string mark = " COM1 " + direction + "  ";
    size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    size_t start = at + mark.size();
    bytes += line.substr(start, line.find(" |", start) - start);
  }
  return bytes;
}

TEST_F(HostOptionBinary, TraceHoldsTheFrameAndItsEcho) {
  auto r = run_tovril({"--trace=t.log", "FREQ=14.250.00"}, dir, sim);
  EXPECT_EQ(r.status, 0) << r.output;
  std::string trace = read("t.log");
  const std::string frame = "FE FE 20 E0 05 00 00 25 14 00 FD ";
  EXPECT_EQ(traced_bytes(trace, "TX").find(frame), 0u) << trace;
  EXPECT_EQ(traced_bytes(trace, "RX").find(frame), 0u) << trace;
  EXPECT_NE(trace.find(" COM1 line 1200 bit/s 8N1\n"), std::string::npos) << trace;
  // Set by the environment as well; without either, no file at all.
  r = run_tovril({"FREQ=14.250.00"}, dir, {{"TOVRIL_COM1", "sim"}, {"TOVRIL_TRACE", "env.log"}});
  EXPECT_EQ(traced_bytes(read("env.log"), "TX").find(frame), 0u);
  // Each run is added after a line of its own.
  run_tovril({"--trace=t.log", "VFO=A"}, dir, sim);
  std::string both = read("t.log");
  EXPECT_EQ(both.rfind(trace, 0), 0u);
  EXPECT_EQ(both.find("# tovril " TOVRIL_VERSION " serial trace, started ", trace.size()), trace.size());
  std::filesystem::remove(dir / "t.log");
  run_tovril({"FREQ=14.250.00"}, dir, sim);
  EXPECT_FALSE(std::filesystem::exists(dir / "t.log"));
}

// A trace that cannot be written (no folder, no file named, a full device, a
// FIFO nobody reads, a folder) stops the start with status 2 and a line on
// standard error, at once: nothing waits for a reader.
TEST_F(HostOptionBinary, TraceThatCannotBeWrittenStopsTheStart) {
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* said;
  };
  const Case cases[] = {
      {{"--trace=no/such/folder/t.log"}, {}, "tovril: cannot write the trace no/such/folder/t.log: "},
      {{"--trace="}, {}, "tovril: --trace needs a file: --trace=FILE"},
      {{"--trace=/dev/full"}, {}, "tovril: cannot write the trace /dev/full: not a regular file or a terminal"},
      {{"--trace=pipe"}, {}, "tovril: cannot write the trace pipe: a FIFO with no reader"},
      {{}, {{"TOVRIL_TRACE", "pipe"}}, "tovril: cannot write the trace pipe: a FIFO with no reader"},
      {{"--trace=folder"}, {}, "tovril: cannot write the trace folder: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("FREQ=14.250.00");
    std::map<std::string, std::string> env = c.env;
    env["TOVRIL_COM1"] = "sim";
    SCOPED_TRACE(args[0]);
    Ended r = run_with_errors(args, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(c.said), std::string::npos) << r.errors;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "t.log"));
}

}  // namespace
