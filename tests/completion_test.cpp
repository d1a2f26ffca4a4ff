// The bash completion (doc/tovril.bash-completion) run in bash against the
// built program: what it offers is the program's own tables.
#include <gtest/gtest.h>

#include <algorithm>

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

// Completes `line` as bash does with the cursor at its end, its word breaks
// bash's own: the words offered, one a line. Only the program's name is
// read from COMP_WORDS.
std::vector<std::string> complete(const std::string& line) {
  std::string program = TOVRIL_BINARY;
  std::string script = "source '" + kScript + "'; compopt() { :; }; COMP_WORDBREAKS=$' \\t\\n\"\\'><=;|&(:'; " +
                       "COMP_LINE='" + program + " " + line + "'; COMP_POINT=${#COMP_LINE}; COMP_WORDS=('" + program +
                       "'); COMP_CWORD=1; _tovril; printf '%s\\n' \"${COMPREPLY[@]}\"";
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
};

TEST_F(Completion, OptionsAreTheOptionTable) {
  std::vector<std::string> expected;
  for (const host::HostOption& o : host::host_options()) {
    if (std::strncmp(o.name, "--", 2) != 0) continue;
    expected.push_back(std::string(o.name) + (o.value != nullptr && !o.value_optional ? "=" : ""));
  }
  std::vector<std::string> offered = complete("--");
  EXPECT_EQ(offered, expected);
  EXPECT_EQ(complete("--ba"), std::vector<std::string>{"--baud="});
}

TEST_F(Completion, CommandsAreTheInterpretersKeywords) {
  std::vector<std::string> expected;
  for (const char* k : command_keywords()) expected.push_back(std::string(k) + (std::strchr(k, '=') ? "" : "="));
  EXPECT_EQ(complete(""), expected);
  EXPECT_EQ(complete("fr"), (std::vector<std::string>{"FREQ=", "FREQ_COLOR="}));
}

TEST_F(Completion, RadioValuesAreTheCatalogue) {
  std::vector<std::string> expected;
  for (const RadioModel& m : radio_models) expected.push_back(quoted(m.name));
  EXPECT_EQ(complete("RADIO="), expected);
  // bash replaces only what follows the "="; letter case aside.
  EXPECT_EQ(complete("radio=del"), std::vector<std::string>{"Delta\\ II"});
  EXPECT_EQ(complete("RADIO=ic-r7"), (std::vector<std::string>{"IC-R71", "IC-R72", "IC-R7000", "IC-R7100"}));
}

TEST_F(Completion, ModesPortsAndColoursAreTheirTables) {
  std::vector<std::string> modes, ports, colours;
  for (const ModeEntry& m : mode_table) modes.push_back(m.name);
  for (const char* p : port_names) ports.push_back(p);
  for (const char* c : color_names) {
    if (c[0] == 'L') colours.push_back(std::string("YELLOW,") + c);
  }
  EXPECT_EQ(complete("MODE="), modes);
  EXPECT_EQ(complete("PORT="), ports);
  EXPECT_EQ(complete("TEXT_COLOR=YELLOW,L"), colours);
  // Nothing for a command whose value is free text.
  EXPECT_TRUE(complete("CALLSIGN=").empty());
}

// After an option's "=": its values where it has a few; else nothing from
// the program (bash then offers files).
TEST_F(Completion, OptionValuesAreTheOptionsOwn) {
  struct Case {
    const char* line;
    std::vector<std::string> offered;
  };
  const Case cases[] = {
      {"--lines=", {"terse", "normal", "all"}},
      {"--lines=n", {"normal"}},
      {"--lines=AL", {"all"}},
      {"FREQ=14.250.00 --lines=t", {"terse"}},
      {"--trace=", {}},
      {"--cat-port=", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.line), c.offered) << c.line;
}

// The words the plain lines complete with Tab: their own words and phrases,
// then the command language's keywords.
TEST(CompletionWords, TheLinesKindHoldsTheLinesWordsAndTheCommands) {
  testing_support::BinaryResult r = testing_support::run_shell(std::string(TOVRIL_BINARY) + " --completion-words=lines");
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> words;
  std::istringstream lines(r.output);
  for (std::string l; std::getline(lines, l);) words.push_back(l);
  for (const char* w : {"status", "time", "up", "run", "quit", "morse on", "morse speed ", "morse follow on", "id on",
                        "wwv off", "FREQ=", "VFO=B"})
    EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
}

}  // namespace
