#include "lines/line_answers.h"

#include <cstring>

#include "lines/line_output.h"
#include "lines/line_status.h"
#include "radio/family.h"
#include "radio/radio.h"
#include "state/morse_setting.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "state/station.h"
#include "timekeeping/morse.h"

namespace {

// The words of a fixed-width text, blanks between them made single.
std::string words_of(const char* text, size_t size) {
  std::string out;
  const size_t n = strnlen(text, size);
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += text[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The channel column as it is spoken: "VFO-B" as "VFO B", "MEMO 12" as
// "Memo 12"; a macro's name as it stands.
struct Spoken {
  const char* shown;
  const char* said;
};
const Spoken kChannelWords[] = {{"VFO-", "VFO "}, {"MEMO", "Memo"}};

std::string spoken_channel(const std::string& channel) {
  for (const Spoken& s : kChannelWords) {
    const size_t n = std::strlen(s.shown);
    if (channel.compare(0, n, s.shown) == 0) return s.said + channel.substr(n);
  }
  return channel;
}

// What a failed set did not do.
const char* setting_name(Setting setting) {
  switch (setting) {
    case Setting::frequency: return "frequency";
    case Setting::mode: return "mode";
    case Setting::channel: return "channel";
    case Setting::scan_on:
    case Setting::scan_off: return "scan";
  }
  return "";
}

std::string changed_words(const StatusWords& before, const StatusWords& now, Setting setting) {
  if (setting == Setting::scan_on) return "Scan on";
  if (setting == Setting::scan_off) return "Scan off";
  std::string line;
  auto add = [&line](const std::string& word) {
    if (word.empty()) return;
    if (!line.empty()) line += ' ';
    line += word;
  };
  // What the line set is always said; what else changed with it follows.
  const bool channel = setting == Setting::channel || now.channel != before.channel;
  const bool frequency = setting == Setting::frequency || now.frequency != before.frequency;
  const bool mode = setting == Setting::mode || now.mode != before.mode;
  if (channel) add(spoken_channel(now.channel));
  if (frequency) add(now.frequency);
  if (mode) add(now.mode);
  return line;
}

}  // namespace

StatusWords status_words(Station& station) {
  const RadioState& r = station.radio;
  return {words_of(r.freq_text, sizeof r.freq_text), words_of(r.mode_text, sizeof r.mode_text),
          words_of(r.channel_text, sizeof r.channel_text)};
}

void answer_radio_change(Station& station, const StatusWords& before, Setting setting) {
  Presence answer = acknowledge_command(station);
  // The confirming exchange: a CI-V radio's FB to a frequency or mode,
  // which the texts already show as sent; else the radio read back (a
  // family that acknowledges nothing, another VFO or channel), where a
  // radio that stays silent leaves no frequency.
  const bool acknowledged = family_ops(station.settings.radio_code).acknowledge != nullptr;
  if (answer == Presence::answered && (!acknowledged || texts_await_poll(station) || before.frequency.empty())) {
    poll_radio_status(station);
    finish_status_poll(station);
    if (status_line(station).empty()) answer = Presence::no_reply;
  }
  if (answer != Presence::answered) {
    const char* why = answer == Presence::refused ? "radio refused" : "no reply";
    say_error(station, (std::string(why) + ", " + setting_name(setting) + " not set").c_str());
    return;
  }
  // A radio that had not answered before: all of it is news.
  say(station, before.frequency.empty() ? status_line(station) : changed_words(before, status_words(station), setting));
  status_said_now(station);
  follow_in_morse(station);
}

void announce_in_morse(Station& station, const char* text) {
  if (station.settings.morse_feedback != 0) feedback_morse(station, text, morse_setting(station).wpm);
}

void follow_in_morse(Station& station) {
  if (!morse_setting(station).follow) return;
  const StatusWords now = status_words(station);
  if (now.frequency.empty()) return;
  feedback_morse(station, (now.frequency + " " + now.mode).c_str(), morse_setting(station).wpm);
}
