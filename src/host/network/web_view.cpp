/*
 * Gathers what a page shows into one PageView and writes the JSON messages that go to the pages.
 * WebFrontEnd::push builds one view per round, compares it with what each page was last told and
 * sends view_message only where they differ. A field added to PageView thus has to take part in
 * its comparison and be written in view_message to reach the page. The running clock alone makes a
 * new view each second.
 */
#include "host/network/web_view.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "control/control_port.h"
#include "pc/machine.h"
#include "radio/port_watch.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "state/settings.h"
#include "state/station.h"

namespace host::web {

namespace {

// A display text without the blanks that pad it to its field.
std::string trimmed(const char* text) {
  // "  USB " starts at 2 and ends at 4, which gives the three letters. A text of blanks alone
  // gives an empty string.
  std::string s(text);
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

constexpr int kIdentificationPeriodS = 600;

// Texts from the radio's replies and the settings file are bytes of the
// PC's code page: a byte that is no UTF-8 goes as the replacement
// character, never as JSON that does not parse.
std::string dumped(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Counts down to the next full ten minutes of the hour: at 23:45 (minute and second) 225 s have
// gone and 375 are left. On the mark itself it gives 0, not 600.
int seconds_to_identification(int minute, int second) {
  const int into = (minute % 10) * 60 + second;
  return into == 0 ? 0 : kIdentificationPeriodS - into;
}

PageView page_view(Station& station) {
  PageView v;
  const RadioState& radio = station.radio;
  v.frequency = trimmed(radio.freq_text);
  // With the frequency display blank the number goes as 0 too, so that the two agree.
  v.hz = v.frequency.empty() ? 0 : radio.reading.frequency.hz();
  v.mode = trimmed(radio.mode_text);
  v.channel = trimmed(radio.channel_text);
  v.scanning = radio.reading.scanning;
  v.fresh = control::readings_fresh(station);
  v.model = trimmed(station.settings.radio_name);
  const pc::TimeOfDay now = station.machine().dos().time_of_day();
  // The remainder of a negative number is negative in C++: hour 2 with an offset of -5 gives -3,
  // and the second step makes it 21.
  const int hour = ((now.hour + station.settings.hour_offset) % 24 + 24) % 24;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", hour, now.minute, now.second);
  v.clock = clock;
  v.zone = trimmed(station.settings.zone_name);
  // -1 tells a timer that is switched off from one that has just reached 0.
  v.identification_s = station.settings.id_timer != 0 ? seconds_to_identification(now.minute, now.second) : -1;
  const char* notice = radio_port_notice(station);
  // A notice about the port comes before the radio's silence, which is told only when there is
  // none.
  v.notice = *notice != '\0' ? notice : radio_silent(station) ? "No reply from radio" : "";
  v.clients = control::open_sessions(station);
  v.transmitting = transmitting(station);
  v.ptt = ptt_line_named(station);
  return v;
}

std::string view_message(const PageView& v) {
  nlohmann::json j = {
      {"type", "state"},
      {"frequency", v.frequency},
      {"hz", v.hz},
      {"mode", v.mode},
      {"channel", v.channel},
      {"scanning", v.scanning},
      {"fresh", v.fresh},
      {"model", v.model},
      {"clock", v.clock},
      {"zone", v.zone},
      {"identification", v.identification_s},
      {"notice", v.notice},
      {"clients", v.clients},
      {"transmitting", v.transmitting},
      {"ptt", v.ptt},
  };
  return dumped(j);
}

std::string macros_message(const std::vector<std::string>& names) {
  return dumped({{"type", "macros"}, {"names", names}});
}

// An empty error tells the page that the request was carried out.
std::string answer_message(const std::string& control, const std::string& error) {
  return dumped({{"type", "answer"}, {"control", control}, {"error", error}});
}

}  // namespace host::web
