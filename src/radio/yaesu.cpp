// The Yaesu family: five-byte blocks, no echo, a status block per variant.
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "radio/family.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "radio/yaesu_frames.h"
#include "state/station.h"

namespace {

void send(Station& station, const yaesu::Block& b) { send_to_radio(station, b.data(), static_cast<int>(b.size())); }

const yaesu::Variant* variant(Station& station) {
  return yaesu::find_variant(static_cast<uint8_t>(station.settings.radio_code & 0xFF));
}

void select_vfo(Station& station, Vfo vfo) {
  send(station, yaesu::vfo_block(static_cast<char>(vfo)));
  station.radio.vfo_letter = static_cast<uint16_t>(vfo);
}

void set_frequency(Station& station, Frequency frequency) {
  // The block sets the radio's current VFO; after a memory recall that is
  // VFO A, selected first.
  if (station.radio.vfo_letter == 0) select_vfo(station, Vfo::a);
  send(station, yaesu::freq_block(frequency));
}

void set_mode(Station& station, Mode mode) {
  // The mode codes differ by variant; one the program does not know gets
  // no mode block rather than another variant's code.
  const yaesu::Variant* v = variant(station);
  if (v == nullptr) return;
  send(station, yaesu::mode_block(mode_entry(mode).*(v->mode_code)));
}

void select_memory(Station& station, uint16_t channel) { send(station, yaesu::memory_block(channel)); }

void poll(Station& station) {
  const yaesu::Variant* v = variant(station);
  if (v == nullptr) return;
  if (v->every_fourth_second && station.machine().dos().time_of_day().second % 4 != 0) return;
  send(station, yaesu::status_request());
  uint8_t reply[32];
  int n = read_reply(station, reply, v->status_read, static_cast<int16_t>(v->status_wait_ms));
  take_reading(station, v->decode(reply, n), kAllParts);
}

// One status read, at once: the poll's pacing of the FT-990 and FT-1000
// to every fourth second is for the display. A variant the program does
// not know has no status block to ask for.
Presence confirm(Station& station) {
  const yaesu::Variant* v = variant(station);
  if (v == nullptr) return Presence::answered;
  send(station, yaesu::status_request());
  uint8_t reply[32];
  int n = read_reply(station, reply, v->status_read, static_cast<int16_t>(v->status_wait_ms));
  return reply_complete(station, reply, n) ? Presence::answered : Presence::no_reply;
}

// The one reply of the family: the variant's status block, whole.
bool status_block_complete(Station& station, const uint8_t*, int length) {
  const yaesu::Variant* v = variant(station);
  return v != nullptr && length == v->status_read;
}

}  // namespace

// No scan: the family's row says so, and the command layer does not call it.
const FamilyOps yaesu_ops = {set_frequency, set_mode, select_memory, select_vfo,
                             nullptr,       {poll},   confirm,       status_block_complete};
