#include "lines/line_output.h"

#include "pc/machine.h"
#include "screen/screen.h"
#include "state/state_reset.h"
#include "state/station.h"

LineVerbosity line_verbosity = LineVerbosity::normal;

namespace {
state::StateReset registered([] { line_verbosity = LineVerbosity::normal; });
}  // namespace

void say(const std::string& text) {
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
  pc::machine().dos().print(line);
}

void say_error(const char* message) {
  say(message);
  beep(station(), 1);
}

void say_alarm(const char*, const char* line) {
  if (line_verbosity != LineVerbosity::terse) say(line);
}
