// The Yaesu family: five-byte blocks, no echo, a status block per variant.
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "radio/family.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "radio/yaesu_frames.h"
#include "screen/screen.h"
#include "state/station.h"

namespace {

void send(const yaesu::Block& b) { send_to_radio(b.data(), static_cast<int>(b.size())); }

const yaesu::Variant* variant() { return yaesu::find_variant(static_cast<uint8_t>(station().settings.radio_code & 0xFF)); }

void select_vfo(Vfo vfo) {
  send(yaesu::vfo_block(static_cast<char>(vfo)));
  station().radio.vfo_letter = static_cast<uint16_t>(vfo);
}

void set_frequency(Frequency frequency) {
  // The block sets the radio's current VFO; after a memory recall that is
  // VFO A, selected first.
  if (station().radio.vfo_letter == 0) select_vfo(Vfo::a);
  send(yaesu::freq_block(frequency));
}

void set_mode(Mode mode) {
  // The mode codes differ by variant; one the program does not know gets
  // no mode block rather than another variant's code.
  const yaesu::Variant* v = variant();
  if (v == nullptr) return;
  send(yaesu::mode_block(mode_entry(mode).*(v->mode_code)));
}

void select_memory(uint16_t channel) { send(yaesu::memory_block(channel)); }

// These radios have no scan command: the bell says so.
void scan(bool) { beep(1); }

void poll() {
  const yaesu::Variant* v = variant();
  if (v == nullptr) return;
  if (v->every_fourth_second && pc::machine().dos().time_of_day().second % 4 != 0) return;
  send(yaesu::status_request());
  uint8_t reply[32];
  int n = read_reply(reply, v->status_read, static_cast<int16_t>(v->status_wait_ms));
  take_reading(v->decode(reply, n), kAllParts);
}

// One status read, at once: the poll's pacing of the FT-990 and FT-1000
// to every fourth second is for the display. A variant the program does
// not know has no status block to ask for.
Presence confirm() {
  const yaesu::Variant* v = variant();
  if (v == nullptr) return Presence::answered;
  send(yaesu::status_request());
  uint8_t reply[32];
  int n = read_reply(reply, v->status_read, static_cast<int16_t>(v->status_wait_ms));
  return reply_complete(reply, n) ? Presence::answered : Presence::no_reply;
}

// The one reply of the family: the variant's status block, whole.
bool status_block_complete(const uint8_t*, int length) {
  const yaesu::Variant* v = variant();
  return v != nullptr && length == v->status_read;
}

}  // namespace

const FamilyOps yaesu_ops = {set_frequency, set_mode, select_memory, select_vfo,
                             scan,          {poll},   confirm,       status_block_complete};
