// The manual page tovril(1) in doc/: every option and variable that --help
// names has its entry, and groff reads the page without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "support/run_binary.h"

namespace {

const std::string kPage = TOVRIL_SOURCE_DIR "/doc/tovril.1";

std::string read_page() {
  std::ifstream in(kPage);
  std::stringstream s;
  s << in.rdbuf();
  // roff writes a minus sign as \-
  return std::regex_replace(s.str(), std::regex(R"(\\-)"), "-");
}

// The page's section NAME, from its .SH line to the next.
std::string section(const std::string& page, const std::string& name) {
  size_t start = page.find(".SH " + name + "\n");
  if (start == std::string::npos) return "";
  size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The part of --help from the line `heading` to the next empty line.
std::string help_part(const std::string& help, const std::string& heading) {
  size_t start = help.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  return help.substr(start, help.find("\n\n", start + 1) - start);
}

// The words of the tag lines of a section's .TP entries (".BR \-h \", \" \-\-help"
// gives -h and --help; "--trace=" gives --trace).
std::set<std::string> entry_tags(const std::string& text) {
  std::set<std::string> tags;
  std::istringstream lines(text);
  std::string line, previous;
  while (std::getline(lines, line)) {
    if (previous == ".TP" && line.rfind(".B", 0) == 0) {
      std::string word;
      for (char c : line.substr(line.find(' ') + 1) + " ") {
        if (c == ' ' || c == '"' || c == ',' || c == '=') {
          if (!word.empty()) tags.insert(word);
          word.clear();
        } else {
          word += c;
        }
      }
    }
    previous = line;
  }
  return tags;
}

// The names in the first column of a --help part that match `pattern`
// ("  -h, --help   ..." gives -h and --help; "  --trace=FILE" gives --trace;
// "  TOVRIL_COM1..TOVRIL_COM4" gives both variables).
std::vector<std::string> first_column(const std::string& part, const std::string& pattern) {
  std::vector<std::string> out;
  std::istringstream lines(part);
  std::string line;
  std::regex name(pattern);
  while (std::getline(lines, line)) {
    if (line.size() < 3 || line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
    std::string first = line.substr(2, line.find("  ", 2) - 2);
    for (auto it = std::sregex_iterator(first.begin(), first.end(), name); it != std::sregex_iterator(); ++it) {
      out.push_back(it->str());
    }
  }
  return out;
}

TEST(ManualPage, EveryOptionAndVariableOfTheHelpHasAnEntry) {
  auto help = testing_support::run_tovril({"--help"}, std::filesystem::temp_directory_path());
  ASSERT_EQ(help.status, 0);
  std::string page = read_page();
  std::set<std::string> options = entry_tags(section(page, "OPTIONS"));
  std::set<std::string> environment = entry_tags(section(page, "ENVIRONMENT"));
  std::vector<std::string> listed = first_column(help_part(help.output, "Options:"), R"(--?[a-z][a-z-]*)");
  ASSERT_GE(listed.size(), 8u);
  for (const std::string& o : listed) EXPECT_EQ(options.count(o), 1u) << o << " has no entry under OPTIONS";
  std::vector<std::string> variables = first_column(help_part(help.output, "Environment:"), R"([A-Z][A-Z0-9_]+)");
  ASSERT_GE(variables.size(), 4u);
  for (const std::string& v : variables) EXPECT_EQ(environment.count(v), 1u) << v << " has no entry under ENVIRONMENT";
  for (const char* s : {"SYNOPSIS", "COMMANDS", "KEYS", "\"SETUP MENU\"", "\"MORSE FEEDBACK\"", "\"NETWORK PORT\"",
                        "FILES", "DIAGNOSTICS", "\"EXIT STATUS\"", "EXAMPLES"}) {
    EXPECT_NE(page.find(std::string(".SH ") + s + "\n"), std::string::npos) << s;
  }
}

// Every "ERROR! - " message the program's sources give has its entry under
// DIAGNOSTICS.
TEST(ManualPage, EveryErrorMessageOfTheProgramIsUnderDiagnostics) {
  std::string diagnostics = section(read_page(), "DIAGNOSTICS");
  ASSERT_FALSE(diagnostics.empty());
  const std::regex kinds[] = {std::regex(R"re(report_error\((?:station(?:\(\))?, )?"([^"]+)"\))re"),
                              std::regex(R"re("ERROR! - ([^"\\]+)\\n")re")};
  int messages = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(TOVRIL_SOURCE_DIR "/src")) {
    if (file.path().extension() != ".cpp") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string code = text.str();
    for (const std::regex& kind : kinds) {
      for (auto it = std::sregex_iterator(code.begin(), code.end(), kind); it != std::sregex_iterator(); ++it) {
        ++messages;
        EXPECT_NE(diagnostics.find(".B ERROR! - " + (*it)[1].str() + "\n"), std::string::npos)
            << (*it)[1] << " (" << file.path().filename() << ") is not under DIAGNOSTICS";
      }
    }
  }
  EXPECT_GE(messages, 10);
}

// The exit statuses are listed in increasing order, the signals' last.
TEST(ManualPage, ExitStatusesInOrder) {
  std::istringstream lines(section(read_page(), "\"EXIT STATUS\""));
  std::vector<int> statuses;
  std::string line, previous;
  while (std::getline(lines, line)) {
    if (previous == ".TP" && line.rfind(".B", 0) == 0) statuses.push_back(std::atoi(line.c_str() + line.find(' ') + 1));
    previous = line;
  }
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2, 128}));
}

TEST(ManualPage, GroffReadsItWithoutAWarning) {
  std::string command = "groff -man -Tutf8 -ww -z '" + kPage + "' 2>&1";
  testing_support::BinaryResult groff = testing_support::run_shell(command);
  EXPECT_EQ(groff.status, 0) << groff.output;
  EXPECT_EQ(groff.output, "");
}

}  // namespace
