// The settings file: any bytes as tovril.cfg, then start-up, the main
// screen and its first polls, and ESC.
#include <cstddef>
#include <cstdint>

#include "core/startup.h"
#include "fuzz/harness.h"
#include "state/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4 * kSettingsFileSize) return 0;
  fuzz::Session session(120ULL * 1000000ULL);
  session.attach_simulated_radios();
  session.write_file(kSettingsFileName, data, size);
  // Two polls of the slowest family (a Yaesu FT-990 is polled every fourth
  // second) before the operator leaves.
  for (int i = 0; i < 4; ++i)
    session.machine().schedule_in((9 + i) * 1000000ULL, [&session] { session.machine().keyboard().push({27, 1}); });
  session.run([&session] { program_main(session.station(), {}); });
  return 0;
}
