// The page's requests as the shared radio's queue takes them: each becomes
// one request of a values session (control/control_port.h), checked first
// as the command language checks its own (the typed frequency by the FREQ
// command's parse, with its errors), and each answer becomes the text the
// page shows beside the control it came from.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "control/rig_protocol.h"
#include "host/network/web_messages.h"

class Station;

namespace host::web {

struct Translated {
  std::optional<control::Request> request;  // none: nothing for the radio
  std::string control;                      // the page's element the request came from
  std::string error;                        // shown at once, with no request
};

// `macros`: the names the macro list offers; no other runs.
Translated translate(Station& station, const PageRequest& asked, const std::vector<std::string>& macros);

// What the page shows for the reply to a request from `control`; "" for
// a request carried out.
std::string error_of(const std::string& control, int status);

}  // namespace host::web
