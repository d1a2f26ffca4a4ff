#include "command/status_report.h"

#include <cstdio>
#include <string>

#include "command/interpreter.h"
#include "state/audience.h"
#include "state/radio_state.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "state/station.h"

namespace {

// An FT-990 or FT-1000 is asked only in seconds that are a multiple of 4;
// in the others the poll sends nothing and takes no reading. The poll is
// tried again after this pause until it takes one, within the bound below.
constexpr int kRetryPauseMs = 250;
constexpr int kRetryBoundMs = 5000;

bool blank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

}  // namespace

void report_radio_status(Station& station) {
  const uint32_t before = readings_taken(station);
  // A batch run handed over to the display: the display's poll, under way
  // or just ended, with nothing sent to the radio since it began, has read
  // the radio as a poll of this run's own would; the run takes that
  // reading once its remaining exchanges have run.
  const bool current = status_reading_current(station);
  {
    // The whole read is one question, answered or not: a CI-V radio that
    // does not echo the poll's requests is "No reply from radio" as well.
    AudienceScope read(station, Audience::reading_back);
    if (current) {
      finish_status_poll(station);
    } else {
      for (int waited = 0;; waited += kRetryPauseMs) {
        poll_radio_status(station);
        if (readings_taken(station) != before || waited >= kRetryBoundMs) break;
        delay_ms(station.machine(), kRetryPauseMs);
      }
    }
  }
  // The line is the reading's display form, as the main screen shows it.
  if ((!current && readings_taken(station) == before) || blank(station.radio.freq_text)) {
    report_error(station, "No reply from radio");
    return;
  }
  char line[9 + 1 + 4 + 1 + 8 + 1];
  std::snprintf(line, sizeof line, "%s %s %-8.8s", station.radio.freq_text, station.radio.mode_text,
                station.radio.channel_text);
  std::string text = line;
  text.erase(text.find_last_not_of(' ') + 1);
  station.machine().dos().print(text + "\n");
}
