// The browser page's messages: each line of the input one WebSocket message,
// read as the page's JSON, checked and turned into its request of a values
// session, then served with simulated radios on every port until every
// request has its answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/control_port.h"
#include "core/startup.h"
#include "fuzz/harness.h"
#include "host/network/web_messages.h"
#include "host/network/web_requests.h"
#include "radio/radio.h"
#include "state/station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session(600ULL * 1000000ULL);
  session.attach_simulated_radios();
  session.run([&] {
    Station& station = session.station();
    start_up(station);
    control::SessionId id = control::open_session(station, control::Protocol::values);
    for (const std::string& message : fuzz::lines_of(data, size, 64, host::web::kMaxMessage + 1)) {
      std::optional<host::web::PageRequest> asked = host::web::parse_page_request(message);
      if (!asked) continue;
      host::web::Translated t = host::web::translate(station, *asked, {"NET"});
      if (t.request) control::submit(station, id, std::move(*t.request));
    }
    for (int pass = 0; pass < 128 && control::waiting_requests(station, id) > 0; ++pass) {
      poll_radio_status(station);
      control::serve_control_port(station);
      for (const control::Answer& a : control::take_answers(station, id)) host::web::error_of("frequency", a.reply.status);
    }
  });
  return 0;
}
