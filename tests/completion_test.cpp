// The bash completion (doc/tovril.bash-completion) run in bash against the
// built program: what it offers is the program's own tables.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command/interpreter.h"
#include "host/options/options.h"
#include "radio/modes.h"
#include "state/catalogue.h"
#include "support/run_binary.h"

namespace {

const std::string kScript = std::string(TOVRIL_SOURCE_DIR) + "/doc/tovril.bash-completion";

// Bash's `printf %q` of a word (a blank escaped).
std::string quoted(const std::string& word) {
  std::string q;
  for (char c : word) q += c == ' ' ? std::string("\\ ") : std::string(1, c);
  return q;
}

// Completes `line` as bash splits it into `words` (at blanks, and after
// "=" and ","), the cursor at its end: the words offered, one a line.
std::vector<std::string> complete(const std::string& line, const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& w : words) array += " '" + w + "'";
  std::string script = "source '" + kScript + "'; compopt() { :; }; COMP_LINE='" + line +
                       "'; COMP_POINT=${#COMP_LINE}; COMP_WORDS=(" + array +
                       "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tovril; printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::string command = "bash --norc -c \"$(cat <<'END'\n" + script + "\nEND\n)\"";
  testing_support::BinaryResult r = testing_support::run_shell(command);
  std::vector<std::string> offered;
  std::istringstream lines(r.output);
  for (std::string l; std::getline(lines, l);) {
    if (!l.empty()) offered.push_back(l);
  }
  return offered;
}

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::run_shell("command -v bash").status != 0) GTEST_SKIP() << "no bash";
  }
  const std::string program = TOVRIL_BINARY;
};

TEST_F(Completion, OptionsAreTheOptionTable) {
  std::vector<std::string> expected;
  for (const host::HostOption& o : host::host_options()) {
    if (std::strncmp(o.name, "--", 2) != 0) continue;
    expected.push_back(std::string(o.name) + (o.value != nullptr && !o.value_optional ? "=" : ""));
  }
  std::vector<std::string> offered = complete(program + " --", {program, "--"});
  EXPECT_EQ(offered, expected);
  EXPECT_EQ(complete(program + " --ba", {program, "--ba"}), std::vector<std::string>{"--baud="});
}

TEST_F(Completion, CommandsAreTheInterpretersKeywords) {
  std::vector<std::string> expected;
  for (const char* k : command_keywords()) expected.push_back(std::string(k) + (std::strchr(k, '=') ? "" : "="));
  EXPECT_EQ(complete(program + " ", {program, ""}), expected);
  EXPECT_EQ(complete(program + " fr", {program, "fr"}), (std::vector<std::string>{"FREQ=", "FREQ_COLOR="}));
}

TEST_F(Completion, RadioValuesAreTheCatalogue) {
  std::vector<std::string> expected;
  for (const RadioModel& m : radio_models) expected.push_back("=" + quoted(m.name));
  EXPECT_EQ(complete(program + " RADIO=", {program, "RADIO", "="}), expected);
  // After the "=" bash replaces only the value; letter case aside.
  EXPECT_EQ(complete(program + " radio=del", {program, "radio", "=", "del"}), std::vector<std::string>{"Delta\\ II"});
  EXPECT_EQ(complete(program + " RADIO=ic-r7", {program, "RADIO", "=", "ic-r7"}),
            (std::vector<std::string>{"IC-R71", "IC-R72", "IC-R7000", "IC-R7100"}));
}

TEST_F(Completion, ModesPortsAndColoursAreTheirTables) {
  std::vector<std::string> modes, ports, colours;
  for (const ModeEntry& m : mode_table) modes.push_back(std::string("=") + m.name);
  for (const char* p : port_names) ports.push_back(std::string("=") + p);
  for (const char* c : color_names) {
    if (c[0] == 'L') colours.push_back(c);
  }
  EXPECT_EQ(complete(program + " MODE=", {program, "MODE", "="}), modes);
  EXPECT_EQ(complete(program + " PORT=", {program, "PORT", "="}), ports);
  EXPECT_EQ(complete(program + " TEXT_COLOR=YELLOW,L", {program, "TEXT_COLOR", "=", "YELLOW", ",", "L"}), colours);
  // Nothing for a command whose value is free text.
  EXPECT_TRUE(complete(program + " CALLSIGN=", {program, "CALLSIGN", "="}).empty());
}

}  // namespace
