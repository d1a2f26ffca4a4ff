// The XML-RPC port: a request's body as a client sends it, through the XML
// reader, the method table and the requests it gives the control port
// (served with the status poll against simulated radios on every port),
// to the answer written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_port.h"
#include "control/flrig_methods.h"
#include "core/startup.h"
#include "fuzz/harness.h"
#include "host/network/flrig_xml.h"
#include "radio/radio.h"
#include "state/station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  std::optional<control::flrig::Call> call =
      host::parse_flrig_call(std::string_view(reinterpret_cast<const char*>(data), size), problem);
  if (!call) {
    host::flrig_response(control::flrig::Result::failure(control::flrig::kFaultNotXmlRpc, problem));
    return 0;
  }
  // A set waits as long as its command of the language.
  fuzz::Session session(600ULL * 1000000ULL);
  session.attach_simulated_radios();
  session.run([&] {
    Station& station = session.station();
    start_up(station);
    control::flrig::Plan plan = control::flrig::plan_call(station, *call);
    std::vector<control::Answer> answers;
    if (!plan.ready) {
      control::SessionId id = control::open_session(station, control::Protocol::values);
      for (const control::Request& r : plan.requests) control::submit(station, id, r);
      for (int pass = 0; pass < 128 && answers.size() < plan.requests.size(); ++pass) {
        poll_radio_status(station);
        control::serve_control_port(station);
        for (control::Answer& a : control::take_answers(station, id)) answers.push_back(std::move(a));
      }
      control::close_session(station, id);
    }
    if (answers.size() >= plan.requests.size()) {
      host::flrig_response(control::flrig::finish_call(station, plan, answers));
    }
  });
  return 0;
}
