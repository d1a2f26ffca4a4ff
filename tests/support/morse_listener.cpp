/*
 * Swaps the program's three Morse hooks for one recorder while a MorseListener exists, and puts
 * the earlier hooks back when it goes. The hooks are plain function pointers, so the recorder
 * reaches its listener through a file-wide pointer. Only one listener may exist at a time: a
 * second would save the recorder itself as the hook to restore.
 */
#include "support/morse_listener.h"

#include "pc/machine.h"
#include "screen/screen.h"
#include "state/settings.h"
#include "timekeeping/alarms.h"
#include "timekeeping/morse.h"
#include "state/station.h"

namespace testing_support {

namespace {

MorseListener* g_listener = nullptr;
// The senders the listener took the place of.
MorseSender g_announce = nullptr;
MorseSender g_alarm = nullptr;
MorseStarter g_feedback = nullptr;

void listen(Station& station, const char* text, int speed) {
  SentMorse s{text, speed, station.machine().now_us(), "", true};
  for (int column = 23; column <= 58; ++column) {
    uint16_t cell = get_cell(station, 16, column);
    s.bar += static_cast<char>(cell & 0xFF);
    // The low byte of a cell is its character, the high byte its colour; a single cell in another
    // colour makes the whole bar count as not highlighted.
    if ((cell >> 8) != station.settings.hilite_color) s.bar_highlighted = false;
  }
  g_listener->sent.push_back(s);
  if (g_listener->during) g_listener->during();
}

}  // namespace

MorseListener::MorseListener() {
  g_listener = this;
  g_announce = announce_morse;
  g_alarm = alarm_morse;
  g_feedback = feedback_morse;
  announce_morse = &listen;
  alarm_morse = &listen;
  feedback_morse = &listen;
}

MorseListener::~MorseListener() {
  announce_morse = g_announce;
  alarm_morse = g_alarm;
  feedback_morse = g_feedback;
  g_listener = nullptr;
}

std::vector<std::string> MorseListener::texts() const {
  std::vector<std::string> out;
  for (const SentMorse& s : sent) out.push_back(s.text);
  return out;
}

}  // namespace testing_support
