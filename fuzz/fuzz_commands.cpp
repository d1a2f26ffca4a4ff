// The command interpreter: a few commands per input, one per line, as the
// command line, macro files and dialogs hand them over, with simulated
// radios on every port.
#include <cstddef>
#include <cstdint>

#include "command/interpreter.h"
#include "core/startup.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The longest a handful of commands may take: unknown commands show for
  // 3 s each, a Kenwood memory walk-down about 25 s.
  fuzz::Session session(600ULL * 1000000ULL);
  session.attach_simulated_radios();
  std::vector<std::string> commands = fuzz::lines_of(data, size, 8, 200);
  session.run([&] {
    start_up(session.station());
    for (const std::string& c : commands) execute_command(session.station(), c);
  });
  return 0;
}
