// Keys: a KeyCode is the character code of a key, or its BIOS scan code plus
// 128 for a key without one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "state/hook.h"

class Station;

using KeyCode = uint16_t;

namespace key {
constexpr KeyCode kBackspace = 8, kLineFeed = 10, kEnter = 13, kEsc = 27, kCtrlBackspace = 127;
constexpr KeyCode kAltZ = 172, kAltX = 173;
constexpr KeyCode kF1 = 187, kF2 = 188, kF3 = 189, kF4 = 190, kF5 = 191, kF6 = 192, kF7 = 193, kF8 = 194;
constexpr KeyCode kF9 = 195, kF10 = 196;
constexpr KeyCode kHome = 199, kUp = 200, kPgUp = 201, kLeft = 203, kRight = 205, kEnd = 207, kDown = 208, kPgDn = 209;
}  // namespace key

bool key_waiting(Station& station);
KeyCode read_key(Station& station);
// Takes the character key `code` out of the keys waiting, wherever it
// stands among them, without waiting; false when it is not there.
bool take_key(Station& station, KeyCode code);

// The key read_key would return, left waiting (only while key_waiting()).
KeyCode peek_key(Station& station);

// Takes what the operator typed ahead, without waiting: the key waiting,
// or in the plain-line front end (whose keys come as lines) the line
// waiting; false when there is neither. It is used up unread.
bool take_typed_ahead(Station& station);

// The idle work of a wait for a key, one pass after the other until a key
// is there: the alarm check, then, as the screen the wait lies on needs
// them, one status poll of the radio and the status update.
enum class IdleWork {
  alarms,                  // inside the setup menu (where the check does nothing)
  alarms_and_status,       // the windows of the main screen
  alarms_poll_and_status,  // the main loop, and the scan window following the radio
};

// Runs the idle work until a key is waiting, `after_pass` at the end of
// every pass (when null: the network clients are served, so that a window
// stalls none of them), then reads the key. Every loop of the program that
// waits for a key waits here; only the help screens block in read_key.
KeyCode wait_for_key(Station& station, IdleWork work, void (*after_pass)(Station& station) = nullptr);

// The same idle work until a line of standard input is waiting (the
// plain-line front end's wait), then takes it; nullopt once the input has
// ended.
std::optional<std::string> wait_for_line(Station& station, IdleWork work,
                                         void (*after_pass)(Station& station) = nullptr);

// What the screen layer calls up to: the idle work of the waits for a key,
// and the Morse echo of the field editor (at the program's Morse speed).
struct ScreenHooks {
  Hook<void(Station& station)> check_alarms{"screen_hooks.check_alarms"};
  Hook<void(Station& station)> poll_radio_status{"screen_hooks.poll_radio_status"};
  Hook<void(Station& station)> update_status{"screen_hooks.update_status"};
  Hook<void(Station& station)> serve_clients{"screen_hooks.serve_clients"};
  Hook<void(Station& station, const char* text)> send_morse{"screen_hooks.send_morse"};
};
extern ScreenHooks screen_hooks;
