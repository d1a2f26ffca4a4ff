#include "lines/line_output.h"

#include "pc/machine.h"
#include "screen/screen.h"
#include "state/station.h"

namespace {
struct LineOutput {
  LineVerbosity verbosity = LineVerbosity::normal;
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
  station.machine().dos().print(line);
}

void say_error(Station& station, const char* message) {
  say(station, message);
  beep(station, 1);
}

void say_alarm(Station& station, const char*, const char* line) {
  if (line_verbosity(station) != LineVerbosity::terse) say(station, line);
}
