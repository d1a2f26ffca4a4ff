// What the browser page shows, as the main screen shows it: the frequency
// in the display's form and in Hz, the mode, the VFO or memory channel, the
// scan, the clock and its zone, the time to the next station
// identification, a notice ("No reply from radio"), the clients that share
// the radio and the transmitter. Made from the station's values after each
// pass; a page is sent it again when it differs from what the page was told.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Station;

namespace host::web {

struct PageView {
  std::string frequency;  // "14.250.00", "" when the radio did not say
  uint32_t hz = 0;
  std::string mode;       // "USB", "CWN"
  std::string channel;    // "VFO-A", "MEMO 12", a macro's name after its run
  bool scanning = false;
  // The Reading answers for the radio now; false right after a VFO or
  // channel was chosen (or before the first poll), until the poll that
  // reads it.
  bool fresh = false;
  std::string model;
  std::string clock;      // station time, "20:04:59"
  std::string zone;
  int identification_s = -1;  // seconds to the next identification; -1 with the I.D. timer off
  std::string notice;     // "No reply from radio", "Radio port lost: ttyUSB0", or ""
  int clients = 0;        // every session of the station's shared radio
  bool transmitting = false;
  bool ptt = false;       // a PTT line is named (--ptt)
  bool operator==(const PageView&) const = default;
};

PageView page_view(Station& station);

// The seconds from station time `minute`:`second` to the next
// identification, which comes at second 0 of every tenth minute (0 at that
// very second).
int seconds_to_identification(int minute, int second);

// The messages the page is sent, as JSON text.
std::string view_message(const PageView& view);
std::string macros_message(const std::vector<std::string>& names);
// The outcome of one of the page's requests: `control` names the control
// the request came from ("frequency-entry"); `error` is "" when it was
// carried out.
std::string answer_message(const std::string& control, const std::string& error);

}  // namespace host::web
