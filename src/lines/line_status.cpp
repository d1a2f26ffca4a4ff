#include "lines/line_status.h"

#include <cstring>

#include "lines/line_answers.h"
#include "lines/line_output.h"
#include "pc/machine.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/status_texts.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace {

// A radio that leaves this many polls in a row unanswered has gone quiet.
constexpr int kSilentPolls = 3;

struct Tracker {
  bool started = false;  // the first status line was said
  bool back = false;     // the radio is back: say its status once settled
  std::string said;      // the status line last said
  std::string pending;   // a changed status line waiting to settle
  uint64_t pending_since = 0;
  uint64_t all_said_us = 0;  // at all, when the status was last said
  uint32_t polls = 0;        // status_polls_asked at the last pass
  uint32_t said_after = 0;   // the status of the poll after this count is taken as said
  bool said_at_next_poll = false;
  int unanswered = 0;   // polls in a row that left no frequency
  bool silent = false;  // "No reply from radio" was said
  std::string notice;   // the port notice last said
  ShownFrequency shown = "         ";  // the frequency text as last shown
};

void append_words(std::string& line, const char* text, size_t size) {
  size_t n = strnlen(text, size);
  for (size_t i = 0; i < n;) {
    while (i < n && text[i] == ' ') ++i;
    size_t start = i;
    while (i < n && text[i] != ' ') ++i;
    if (i == start) break;
    if (!line.empty()) line += ' ';
    line.append(text + start, i - start);
  }
}

void take_as_said(Station& station, const std::string& line) {
  Tracker& g = station.part<Tracker>();
  g.said = line;
  g.pending.clear();
  g.back = false;
}

void say_status(Station& station, const std::string& line) {
  say(station, line);
  take_as_said(station, line);
  follow_in_morse(station);
}

void radio_back(Station& station) {
  Tracker& g = station.part<Tracker>();
  say(station, "Radio back");
  g.back = true;
  g.said.clear();
}

// The port's notice and the radio's silence; false while either stands.
bool radio_answers(Station& station, bool polled, bool blank) {
  Tracker& g = station.part<Tracker>();
  std::string notice = radio_port_notice(station);
  if (notice != g.notice) {
    if (notice.empty()) {
      radio_back(station);
    } else {
      say(station, notice);
    }
    g.notice = notice;
  }
  if (!notice.empty()) return false;
  if (polled) g.unanswered = blank ? g.unanswered + 1 : 0;
  if (!g.silent && g.unanswered >= kSilentPolls) {
    say(station, "No reply from radio");
    g.silent = true;
  }
  if (g.silent && !blank) {
    radio_back(station);
    g.silent = false;
  }
  return !blank;
}

}  // namespace

std::string status_line(Station& station) {
  std::string line;
  append_words(line, station.radio.freq_text, sizeof station.radio.freq_text);
  if (line.empty()) return line;
  append_words(line, station.radio.mode_text, sizeof station.radio.mode_text);
  append_words(line, station.radio.channel_text, sizeof station.radio.channel_text);
  return line;
}

void status_said_now(Station& station) {
  Tracker& g = station.part<Tracker>();
  g.started = true;
  g.said_at_next_poll = false;
  take_as_said(station, status_line(station));
}

void status_said_at_next_poll(Station& station) {
  Tracker& g = station.part<Tracker>();
  status_said_now(station);
  g.said_at_next_poll = true;
  g.said_after = status_polls_asked(station);
}

void say_first_status(Station& station) {
  if (station.part<Tracker>().started || *radio_port_notice(station) != '\0') return;
  poll_radio_status(station);
  finish_status_poll(station);
  update_status_lines(station);
}

bool first_status_said(Station& station) {
  return *radio_port_notice(station) != '\0' || (station.part<Tracker>().started && status_polls_asked(station) != 0);
}

bool status_change_due(Station& station) { return !station.part<Tracker>().pending.empty(); }

void update_status_lines(Station& station) {
  Tracker& g = station.part<Tracker>();
  // The channel and VFO texts follow the frequency as on the main screen.
  follow_frequency_text(station, station.radio.freq_text, g.shown);
  if (!channel_shows_vfo(station)) station.radio.vfo_letter = 0;
  const uint32_t polls = status_polls_asked(station);
  const bool polled = polls != g.polls;
  g.polls = polls;
  const std::string now = status_line(station);
  if (!radio_answers(station, polled, now.empty())) return;
  const uint64_t t = station.machine().now_us();
  // Between two exchanges of a poll a change is timed from the exchange
  // that read it; what is said waits for the whole poll.
  if (status_poll_under_way(station)) {
    if (g.started && !g.said_at_next_poll && now != g.said && now != g.pending) {
      g.pending = now;
      g.pending_since = t;
    }
    return;
  }
  if (g.said_at_next_poll) {
    if (polls == g.said_after) return;
    g.said_at_next_poll = false;
    take_as_said(station, now);
  }
  if (!g.started) {
    g.started = true;
    g.all_said_us = t;
    say(station, now);
    take_as_said(station, now);
    return;
  }
  if (line_verbosity(station) == LineVerbosity::all && polled && t - g.all_said_us >= kAllPaceMs * 1000ULL) {
    g.all_said_us = t;
    if (now == g.said) {
      say(station, now);
    } else {
      say_status(station, now);
    }
    return;
  }
  if (now == g.said) {
    g.pending.clear();
    return;
  }
  if (now != g.pending) {
    g.pending = now;
    g.pending_since = t;
    return;
  }
  if (t - g.pending_since < kSettleMs * 1000ULL) return;
  if (g.back || line_verbosity(station) != LineVerbosity::terse) {
    say_status(station, now);
  } else {
    take_as_said(station, now);
  }
}
