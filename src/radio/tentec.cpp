// The Ten-Tec family (the Paragon): one-byte commands and digit runs, no
// echo, a 30-byte status reply that also names the selected VFO.
#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/family.h"
#include "radio/modes.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "radio/tentec_frames.h"
#include "state/station.h"

namespace {

constexpr int kStatusWaitMs = 300;

void send_byte(Station& station, uint8_t b) { send_to_radio(station, &b, 1); }
void send(Station& station, const tentec::Run& r) { send_to_radio(station, r.bytes, r.length); }

void set_frequency(Station& station, Frequency frequency) { send(station, tentec::freq_run(frequency)); }

void set_mode(Station& station, Mode mode) { send_byte(station, static_cast<uint8_t>(mode_entry(mode).paragon_char)); }

void select_memory(Station& station, uint16_t channel) { send(station, tentec::memory_run(channel)); }

// VFO selection is a toggle on this radio: send it only when the polled VFO
// is another one. The next poll reads back which VFO the radio is on.
void select_vfo(Station& station, Vfo vfo) {
  if (station.radio.vfo_letter == static_cast<uint16_t>(vfo)) return;
  send_byte(station, tentec::kToggleVfo);
}

void scan(Station& station, bool start) { send_byte(station, start ? tentec::kStartScan : tentec::kStopScan); }

void poll(Station& station) {
  const RadioModel* model = current_model(station);
  if (model == nullptr || !model->status_reply) return;
  send_byte(station, tentec::kStatusRequest);
  uint8_t reply[tentec::kStatusReplyLength];
  int n = read_reply(station, reply, tentec::kStatusReplyLength, kStatusWaitMs);
  Reading read = tentec::decode_status(reply, n);
  take_reading(station, read, kAllParts);
  // VFO selection is a toggle on this radio: the letter follows the VFO
  // the reply names.
  if (read.channel.kind == Channel::Kind::vfo_a || read.channel.kind == Channel::Kind::vfo_b) {
    station.radio.vfo_letter = read.channel.kind == Channel::Kind::vfo_b ? 'B' : 'A';
  }
}

// One status read. A model that has no status reply cannot be asked.
Presence confirm(Station& station) {
  const RadioModel* model = current_model(station);
  if (model == nullptr || !model->status_reply) return Presence::answered;
  send_byte(station, tentec::kStatusRequest);
  uint8_t reply[tentec::kStatusReplyLength];
  int n = read_reply(station, reply, tentec::kStatusReplyLength, kStatusWaitMs);
  return reply_complete(station, reply, n) ? Presence::answered : Presence::no_reply;
}

// The one reply of the family: the 30-byte status block, whole.
bool status_block_complete(Station&, const uint8_t*, int length) { return length == tentec::kStatusReplyLength; }

}  // namespace

const FamilyOps tentec_ops = {set_frequency, set_mode, select_memory, select_vfo,
                              scan,          {poll},   confirm,       status_block_complete};
