// The one send operation, with each family's pacing and the CI-V echo
// check, and the reading of replies.
#include <cstring>
#include <functional>
#include <vector>

#include "pc/delay.h"
#include "pc/machine.h"
#include "state/audience.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/civ_frames.h"
#include "radio/family.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "state/station.h"

namespace {

// A frame whose echo keeps differing (a wrong speed, a noisy bus) is sent
// this many times in all, then abandoned.
constexpr int kCivAttempts = 3;

// A CI-V radio answers every command with FE FE E0 <addr> FB FD, six bytes
// or 50 ms at 1200 bit/s, starting some milliseconds after the frame. A
// frame sent into that answer collides with it. Before each frame the
// line must have been quiet for one read time-out, or the answer under way
// must have come whole; a line that never goes quiet (a second controller
// polling) is waited on this long at most. An answer that a reader has
// taken whole, with nothing come in since, has ended as surely: the frame
// then waits only its pause.
constexpr int kCivQuietMaxMs = 250;

enum class Echo { same, different, missing };

// Whether these bytes end inside a frame: its preamble FE FE has come, its
// FD not yet (a frame's data is BCD, so neither byte occurs in it). The bus
// is its sender's until that FD, whatever pause the sender makes.
bool frame_under_way(const uint8_t* bytes, int length) {
  for (int i = length - 1; i > 0; --i) {
    if (bytes[i] == civ::kEndOfMessage) return false;
    if (bytes[i] == civ::kPreamble && bytes[i - 1] == civ::kPreamble) return true;
  }
  return false;
}

// Reads back as many bytes as were sent and compares them over the whole
// length (the frame may hold 00 bytes anywhere). Bytes ahead of the echo
// are none of it: what another station put on the bus just before the
// frame reaches the queue late through a USB adapter, which holds received
// bytes back for some milliseconds, after the queue was emptied. Where the
// bytes read end with the frame's beginning, the rest of the frame must
// follow them; bytes among the echo's own are a collision.
Echo read_echo(Station& station, SerialPort* port, const uint8_t* bytes, int length) {
  std::vector<uint8_t> got;
  got.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    int c = serial_get_byte(station, port);
    if (c < 0) return Echo::missing;
    got.push_back(static_cast<uint8_t>(c));
  }
  auto from = [&](int skip) { return std::memcmp(got.data() + skip, bytes, static_cast<size_t>(length - skip)) == 0; };
  int skip = 0;
  while (skip < length && !from(skip)) ++skip;
  if (skip == 0) return Echo::same;
  if (skip == length) return Echo::different;
  for (int i = length - skip; i < length; ++i) {
    if (serial_get_byte(station, port) != bytes[i]) return Echo::different;
  }
  return Echo::same;
}

// A batch run must not end with success for a command that never reached
// the radio (the audience says where that is so).
SendResult give_up(Station& station, SendResult result, const char* message) {
  if (send_fault_reported(station)) radio_error_hook(station, message);
  return result;
}

// What the sends and reads of one station have left.
struct SendState {
  uint32_t sends = 0;  // calls of send_to_radio
  SendResult last = SendResult::sent;
  // Whether a reader has read the line since the last send.
  bool reply_read = false;
  // Whether the last reply a reader took came whole, and no frame has gone
  // since.
  bool reply_whole = false;
};

}  // namespace

Hook<void(Station& station, const char* message)> radio_error_hook{"radio_error_hook"};

namespace {

// A device that went away (a USB adapter pulled) is what stopped the
// command, not a silent radio: the report names it as the status row does.
const char* or_port_lost(Station& station, const char* message) {
  const char* lost = radio_port_lost(station);
  return lost != nullptr ? lost : message;
}

SendResult put_on_line(Station& station, const uint8_t* bytes, int length) {
  SerialPort* port = station.radio.port;
  if (port == nullptr || length <= 0) return SendResult::sent;
  const Pacing& p = family_traits(station.settings.radio_code).pacing;
  Echo echo = Echo::missing;
  SendState& state = station.part<SendState>();
  bool answer_taken = state.reply_whole;
  state.reply_whole = false;
  const std::function<bool(const uint8_t*, int)> whole_answer = [&station](const uint8_t* b, int n) {
    return reply_complete(station, b, n);
  };
  bool collided = false;
  for (int attempt = 1; attempt <= kCivAttempts; ++attempt) {
    delay_ms(station.machine(), p.pause_before_ms);
    // An answer that has come whole ends the wait: the radio is done. A
    // byte come in after the answer a reader took is a new turn on the
    // bus, waited on as any. After a collision another station is talking,
    // and the radio's answer to the frame says nothing of when that one
    // ends: only a quiet line does.
    bool line_free = answer_taken && !serial_byte_waiting(station, port);
    answer_taken = false;
    if (p.block_with_echo && !line_free)
      serial_wait_quiet(station, port, kCivQuietMaxMs, collided ? nullptr : whole_answer, &frame_under_way);
    serial_flush(station, port, kFlushReceive);
    // Every pause after a byte runs from the moment the byte has left the
    // transmitter: on a busy host that moment comes late, and a pause
    // counted from the write into the UART would come out short.
    if (!p.block_with_echo) {
      for (int i = 0; i < length; ++i) {
        // A line that does not take a byte (no UART there, the handshake
        // never comes) abandons the command, as a missing echo does.
        if (serial_put_byte(station, bytes[i], port) < 0)
          return give_up(station, SendResult::abandoned, or_port_lost(station, "No reply from radio"));
        serial_drain(station, port);
        delay_ms(station.machine(), p.between_bytes_ms);
      }
      // The UART takes bytes for a device that went away; no radio gets them.
      if (const char* lost = radio_port_lost(station)) return give_up(station, SendResult::abandoned, lost);
      return SendResult::sent;
    }
    if (serial_write(station, port, bytes, length) < 0)
      return give_up(station, SendResult::abandoned, or_port_lost(station, "No echo from radio"));
    serial_drain(station, port);
    delay_ms(station.machine(), p.after_block_ms);
    echo = read_echo(station, port, bytes, length);
    if (echo == Echo::same) return SendResult::sent;
    if (echo == Echo::missing) break;
    collided = true;
  }
  // An echo that came but kept differing is a wrong speed or a second
  // controller on the bus, not a missing radio.
  if (echo == Echo::missing) return give_up(station, SendResult::no_echo, or_port_lost(station, "No echo from radio"));
  return give_up(station, SendResult::abandoned, or_port_lost(station, "Garbled echo from radio"));
}

}  // namespace

SendResult send_to_radio(Station& station, const uint8_t* bytes, int length) {
  SendState& state = station.part<SendState>();
  ++state.sends;
  state.last = put_on_line(station, bytes, length);
  state.reply_read = false;
  return state.last;
}

uint32_t radio_sends(Station& station) { return station.part<SendState>().sends; }

bool last_send_reached_radio(Station& station) { return station.part<SendState>().last == SendResult::sent; }

bool reply_read_since_send(Station& station) { return station.part<SendState>().reply_read; }

int read_reply(Station& station, uint8_t* buffer, int max, int16_t wait_ms) {
  SerialPort* port = station.radio.port;
  if (port == nullptr) return 0;
  SendState& state = station.part<SendState>();
  state.reply_read = true;
  pc::Machine& machine = station.machine();
  // The wait runs from the end of the request, as a fixed delay would.
  const uint64_t deadline = machine.timeline_us() + static_cast<uint64_t>(wait_ms > 0 ? wait_ms : 0) * 1000;
  int n = 0;
  while (n < max && !reply_complete(station, buffer, n)) {
    uint64_t now = machine.now_us();
    int c;
    if (now < deadline) {
      c = serial_get_byte_within(station, port, deadline - now);
      if (c < 0) continue;  // the wait is over: read on as after it
    } else {
      c = serial_get_byte(station, port);
      if (c < 0) break;
    }
    buffer[n++] = static_cast<uint8_t>(c);
  }
  state.reply_whole = reply_complete(station, buffer, n);
  // As many bytes as are read but no whole reply (noise, a radio that
  // sends more): the fixed wait is kept, so that the rest of what comes
  // falls into it and not into the next exchange.
  if (!reply_complete(station, buffer, n) && machine.now_us() < deadline) machine.wait_until(deadline);
  return n;
}
