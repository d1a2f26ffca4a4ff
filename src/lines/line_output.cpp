#include "lines/line_output.h"

#include <cstring>

#include "command/reports.h"
#include "lines/line_errors.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "state/station.h"

namespace {
// The command layer's report of a serial port that did not open.
constexpr char kPortNotOpen[] = "Can't open com_port";

struct LineOutput {
  LineVerbosity verbosity = LineVerbosity::normal;
  uint64_t said = 0;
  bool failed = false;
  bool in_line = false;  // a line of the operator's runs
  std::string value;
};
}  // namespace

LineVerbosity line_verbosity(Station& station) { return station.part<LineOutput>().verbosity; }

void set_line_verbosity(Station& station, LineVerbosity verbosity) { station.part<LineOutput>().verbosity = verbosity; }

void say(Station& station, const std::string& text) {
  std::string line;
  line.reserve(text.size() + 1);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      line += '^';
      line += static_cast<char>(byte ^ 0x40);
    } else {
      line += byte > 0x7E ? '?' : c;
    }
  }
  line += '\n';
  ++station.part<LineOutput>().said;
  station.machine().dos().print(line);
}

void say_error(Station& station, const char* message) {
  LineOutput& out = station.part<LineOutput>();
  // A port that did not open at start-up is told once, as the port's own
  // notice ("ttyUSB0: not found"), when the lines begin.
  if (!out.in_line && std::strcmp(message, kPortNotOpen) == 0) return;
  if (out.in_line) out.failed = true;
  say(station, kErrorWord + error_words(station, message));
  beep(station, 1);
}

void say_unknown_command(Station& station, const char* line) {
  // The command's text follows the report's fixed beginning.
  const size_t prefix = std::strlen(kUnknownCommandPrefix);
  const char* text = std::strncmp(line, kUnknownCommandPrefix, prefix) == 0 ? line + prefix : line;
  say_error(station, unknown_command_words(text).c_str());
}

void say_alarm(Station& station, const char*, const char* line) {
  if (line_verbosity(station) != LineVerbosity::terse) say(station, line);
}

uint64_t lines_said(Station& station) { return station.part<LineOutput>().said; }

bool a_line_failed(Station& station) { return station.part<LineOutput>().failed; }

bool operator_line_running(Station& station) { return station.part<LineOutput>().in_line; }

OperatorLine::OperatorLine(Station& station) : station_(station) { station.part<LineOutput>().in_line = true; }

OperatorLine::~OperatorLine() {
  LineOutput& out = station_.part<LineOutput>();
  out.in_line = false;
  out.value.clear();
}

void set_line_value(Station& station, const std::string& value) { station.part<LineOutput>().value = value; }

const std::string& line_value(Station& station) { return station.part<LineOutput>().value; }
