// The network control port: what one client sends, through the protocol's
// parser and answers and the sets they run, with simulated radios on every
// port; the client then closes, and its lines are served to the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/control_port.h"
#include "core/startup.h"
#include "fuzz/harness.h"
#include "radio/radio.h"
#include "state/station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every set waits as long as its command of the language, a Kenwood
  // memory walk-down about 25 s.
  fuzz::Session session(600ULL * 1000000ULL);
  session.attach_simulated_radios();
  session.run([&] {
    start_up(session.station());
    control::SessionId id = control::open_session(session.station());
    control::receive(session.station(), id, std::string_view(reinterpret_cast<const char*>(data), size));
    control::end_input(session.station(), id);
    for (int pass = 0; pass < 128 && !control::finished(session.station(), id); ++pass) {
      poll_radio_status(session.station());
      control::serve_control_port(session.station());
      control::sent(session.station(), id, control::output(session.station(), id).size());
    }
  });
  return 0;
}
