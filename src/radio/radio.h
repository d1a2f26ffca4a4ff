// The shared radio layer: the one send operation with each family's pacing
// (and the CI-V echo check), reply gathering, and the status poll.
#pragma once
#include <cstdint>

#include "state/hook.h"

class Station;

enum class SendResult {
  sent,       // on the wire (and, on a CI-V bus, echoed as sent)
  no_echo,    // CI-V: an echo byte did not come
  abandoned,  // CI-V: the echo kept differing from the frame; any family:
              // the line did not take a byte (see serial_write)
};

// Sends `length` bytes to the radio in the selected family's manner. With no
// serial port open nothing is sent (and the result is `sent`). A frame that
// did not reach the radio in a batch run is reported through
// `radio_error_hook`.
SendResult send_to_radio(Station& station, const uint8_t* bytes, int length);

// Calls of send_to_radio so far: the status poll tells by it whether it
// asked the radio, a network set whether it sent anything.
uint32_t radio_sends(Station& station);

// Whether the last send_to_radio put its bytes on the line (as `sent`).
bool last_send_reached_radio(Station& station);

// Whether a reader has read the line since the last send_to_radio: the
// radio's answer to that frame, if one came, went to it.
bool reply_read_since_send(Station& station);

// Set at start-up to the program's error report (which ends a batch run).
extern Hook<void(Station& station, const char* message)> radio_error_hook;

// Reads a reply of up to `max` bytes. The reader's fixed wait of `wait_ms`
// is the bound: bytes are taken as they come, and the wait ends as soon as
// they form a whole reply of the selected family (its reply_complete).
// After the wait the reading goes on until a byte does not come within the
// read time-out. Returns how many were read.
int read_reply(Station& station, uint8_t* buffer, int max, int16_t wait_ms);

// Whether these bytes are a whole reply of the selected family.
bool reply_complete(Station& station, const uint8_t* bytes, int length);

// What the radio said when asked, after a batch run's last command,
// whether it is there.
enum class Presence {
  answered,
  no_reply,  // nothing came back
  refused,   // CI-V: FA to the last frame
};

// Confirms that the radio is there: on a CI-V bus the FB or FA of the last
// frame, or, where none came, one frequency read; in the other families one
// status read of the family's poll.
Presence confirm_radio(Station& station);

// What the radio said to the command just sent: on a CI-V bus its FB
// (answered), its FA (refused) or neither within the answer's wait
// (no_reply; also when the frame did not reach it). The families that
// acknowledge nothing are taken as answered.
Presence acknowledge_command(Station& station);

// What a display does while the status poll runs; neither may read a key,
// touch the line or draw more than it says. `after_exchange` is called
// after each exchange that another follows, so that the display shows what
// that one read at once. `while_waiting` keeps a clock going while an
// exchange waits on the line (for a reply that may never come, and the
// pauses and the echo around its request): it is called as the exchange
// begins and then at each moment it asks for, and returns how many
// microseconds may pass before it is called again. It runs inside the
// exchange's waits, which end as they would without it.
struct PollDisplay {
  void (*after_exchange)(Station& station) = nullptr;
  uint64_t (*while_waiting)(Station& station) = nullptr;
};

// Asks the radio for frequency, mode and (where the family can tell) VFO or
// memory channel, leaving the display texts in radio_state. The poll is a
// sequence of exchanges; between two of them, when poll_yield_hook says
// that other work waits, it returns and the next call resumes where it was
// (an exchange on the wire is never cut), or starts over when a command
// was sent to the radio meanwhile. A display that shows the texts as they
// come gives what it does meanwhile.
void poll_radio_status(Station& station, const PollDisplay& display = {});

// True once three status polls in a row asked the radio and had no reply;
// false again from the first reply (or while the port is not working,
// which the port's own notice tells).
bool radio_silent(Station& station);

// Whether work waits that goes before the rest of a poll: a key, a
// network client's set, a batch run handed over.
extern Hook<bool(Station& station)> poll_yield_hook;

// Whether a poll has run some of its exchanges and not yet the rest.
bool status_poll_under_way(Station& station);

// Whether the texts are the reading of the poll that runs over and over
// while the main screen waits, at most one poll old, with nothing sent to
// the radio since that poll began: one under way (its remaining exchanges
// finish it) or one that has just ended. A status read taken over from a
// batch run then needs no poll of its own.
bool status_reading_current(Station& station);
// The remaining exchanges of the poll under way, if one is, with no other
// work going first: that poll then holds a whole reading.
void finish_status_poll(Station& station);

// A command changed what the texts cannot tell until the radio is read
// again (another VFO or a memory channel, with its own frequency and
// mode): they await a poll that asks wholly after this moment.
void texts_need_poll(Station& station);
bool texts_await_poll(Station& station);

// How many status polls so far have ended having put a request on the line (an
// FT-990 outside its seconds asks nothing). Texts read after this count has
// moved past a moment are newer than that moment.
uint32_t status_polls_asked(Station& station);

// The highest frequency, in Hz, that the selected radio's frequency frame
// can carry (a four-byte CI-V field and the Paragon's two MHz digits stop
// below 100 MHz; the command language itself stops below 1000 MHz).
uint32_t highest_frequency_hz(Station& station);
