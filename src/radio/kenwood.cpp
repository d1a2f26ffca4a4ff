// The Kenwood family: ASCII commands, no echo, the "IF;" status poll.
#include <cstring>

#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/family.h"
#include "radio/kenwood_frames.h"
#include "radio/modes.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "state/station.h"

namespace {

constexpr int kMemoryAnswerWaitMs = 100;
constexpr int kStatusWaitMs = 380;

void send(Station& station, const kenwood::Command& c) { send_to_radio(station, c.bytes(), c.length); }

void select_vfo(Station& station, Vfo vfo) {
  send(station, kenwood::vfo_command(static_cast<char>(vfo)));
  station.radio.vfo_letter = static_cast<uint16_t>(vfo);
}

void set_frequency(Station& station, Frequency frequency) {
  // After a memory recall no VFO is selected: go back to VFO A first.
  if (station.radio.vfo_letter == 0) select_vfo(station, Vfo::a);
  send(station, kenwood::freq_command(static_cast<char>(station.radio.vfo_letter), frequency));
}

void set_mode(Station& station, Mode mode) { send(station, kenwood::mode_command(mode_entry(mode).kenwood_char)); }

// Channels of the selected model, else as many as the family's memory
// frame carries; a radio that refuses more channels in a row than it has
// is not there.
int channel_count(Station& station) {
  const RadioModel* model = current_model(station);
  return model != nullptr && model->memory_channels != 0 ? model->memory_channels
                                                         : memory_channel_count(Family::kenwood);
}

void select_memory(Station& station, uint16_t channel) {
  station.radio.vfo_letter = 0;
  // '?' refuses the channel: try the one below, counting down in the
  // channel's digits as a plain number (10, 0f, 0e ... 0a, 09). A refusal
  // of channel 0 ends the walk, as does a refusal of as many channels as
  // the model has. The channel tried last is the one selected.
  uint16_t tried = static_cast<uint16_t>(bcd(channel));
  for (int tries = channel_count(station);; --tried) {
    station.radio.memory_channel = tried;
    send(station, kenwood::memory_command(tried));
    uint8_t answer[2] = {0xFF, 0xFF};
    read_reply(station, answer, 2, kMemoryAnswerWaitMs);
    if (answer[0] != '?' || tried == 0 || --tries == 0) return;
  }
}

void scan(Station& station, bool start) {
  bool memory = std::strstr(station.radio.channel_text, "MEMO") != nullptr;
  send(station, kenwood::scan_command(start, memory));
}

void poll(Station& station) {
  send(station, kenwood::status_request());
  uint8_t reply[kenwood::kStatusReplyLength];
  int n = read_reply(station, reply, kenwood::kStatusReplyLength, kStatusWaitMs);
  take_reading(station, kenwood::decode_status(reply, n), kAllParts);
}

// One status read: only a whole "IF" answer is a radio that is there (a
// line that echoes reads back the request itself).
Presence confirm(Station& station) {
  send(station, kenwood::status_request());
  uint8_t reply[kenwood::kStatusReplyLength];
  int n = read_reply(station, reply, kenwood::kStatusReplyLength, kStatusWaitMs);
  return kenwood::is_status_reply(reply, n) ? Presence::answered : Presence::no_reply;
}

bool answer_complete(Station&, const uint8_t* bytes, int length) { return kenwood::answer_complete(bytes, length); }

}  // namespace

const FamilyOps kenwood_ops = {set_frequency, set_mode, select_memory, select_vfo,
                               scan,          {poll},   confirm,       answer_complete};
