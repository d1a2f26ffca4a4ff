// The ICOM CI-V family (and the two Ten-Tec radios that use its framing):
// the radio commands and the status request of the poll.
#include <strings.h>

#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/civ_frames.h"
#include "radio/family.h"
#include "radio/modes.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "state/station.h"

namespace {

// Waits before a reply is read: long enough for the whole reply to be in
// the receive queue at 1200 bit/s.
constexpr int16_t kMemoryReplyWaitMs = 100;
constexpr int16_t kFrequencyReplyWaitMs = 220;
constexpr int16_t kModeReplyWaitMs = 160;
constexpr int kMemoryReplyLength = 6;
constexpr int kAnswerLength = 6;  // FE FE E0 <address> FB|FA FD
constexpr int kFrequencyReplyMax = 11;
constexpr int kModeReplyMax = 8;

uint8_t address(Station& station) { return static_cast<uint8_t>(station.settings.radio_code & 0xFF); }

void send(Station& station, const civ::Frame& f) { send_to_radio(station, f.data(), f.length); }

// These radios take a memory channel into the VFO with a third frame (0A);
// no answer is read from them.
bool takes_memory_to_vfo(Station& station) {
  const RadioModel* model = current_model(station);
  return model != nullptr && model->memory_to_vfo;
}

void civ_freq(Station& station, Frequency frequency) {
  send(station, civ::frequency_frame(address(station), frequency, station.radio.four_byte_freq != 0));
  // Tuned, the radio has left the memory channel the display shows.
  if (strncasecmp(station.radio.channel_text, "MEMO", 4) == 0) blank_channel(station);
}

void civ_mode(Station& station, Mode mode) {
  send(station, civ::command_frame(address(station), civ::kSetMode, mode_entry(mode).icom_code));
}

void civ_vfo(Station& station, Vfo vfo) {
  send(station, civ::command_frame(address(station), civ::kSelectVfo, vfo == Vfo::b ? 0x01 : 0x00));
  // The radio does not tell its VFO: the display shows the one selected.
  show_channel(station, station.radio.single_vfo_receiver ? Channel{Channel::Kind::vfo, 0} : Channel::of(vfo));
  station.radio.vfo_letter = static_cast<uint16_t>(vfo);
}

// Channel 0 selects nothing: the channel becomes 1, for the next MEMO.
void civ_memo(Station& station, uint16_t channel) {
  if (channel == 0) {
    station.radio.memory_channel = 1;
    return;
  }
  send(station, civ::command_frame(address(station), civ::kSelectMemory));
  send(station, civ::command_frame(address(station), civ::kSelectMemory, static_cast<uint8_t>(bcd(channel % 100))));
  if (takes_memory_to_vfo(station)) {
    send(station, civ::command_frame(address(station), civ::kMemoryToVfo));
    show_channel(station, Channel::memory_channel(channel));
    return;
  }
  uint8_t reply[kMemoryReplyLength];
  // A byte that does not come stands as FF.
  for (int n = read_reply(station, reply, kMemoryReplyLength, kMemoryReplyWaitMs); n < kMemoryReplyLength; ++n) {
    reply[n] = 0xFF;
  }
  if (reply[civ::kCommandPos] == civ::kOk) show_channel(station, Channel::memory_channel(channel));
}

void civ_scan(Station& station, bool start) {
  civ::Frame f = civ::command_frame(address(station), civ::kScan, start ? 0x01 : 0x00);
  send(station, f);
  send(station, f);
}

// Only a frame from the radio is its reply: what else comes (nothing, a
// part, another station's traffic) is none.
bool read_reply_frame(Station& station, civ::ReplyBuffer& buffer, int max, int16_t wait_ms) {
  return civ::ends_with_reply(buffer.data(), read_reply(station, buffer.data(), max, wait_ms), address(station),
                              station.radio.four_byte_freq != 0);
}

// The radio tells no VFO or channel: the channel stays what the commands
// showed.
void civ_poll_frequency(Station& station) {
  civ::ReplyBuffer buffer{};
  civ::put_request(buffer, address(station), civ::kReadFrequency);
  send_to_radio(station, buffer.data(), 6);
  bool reply = read_reply_frame(station, buffer, kFrequencyReplyMax, kFrequencyReplyWaitMs);
  take_reading(station, reply ? civ::frequency_reading(buffer, station.radio.four_byte_freq != 0) : Reading{},
               kFrequencyPart);
}

// A missing mode reply blanks the frequency read before it as well.
void civ_poll_mode(Station& station) {
  civ::ReplyBuffer buffer{};
  civ::put_request(buffer, address(station), civ::kReadMode);
  send_to_radio(station, buffer.data(), 6);
  bool mode_reply = read_reply_frame(station, buffer, kModeReplyMax, kModeReplyWaitMs);
  Reading read = civ::mode_reading(buffer);
  if (!mode_reply || read.mode == ReportedMode::none) {
    take_reading(station, Reading{}, kFrequencyPart | kModePart);
  } else {
    take_reading(station, read, kModePart);
  }
}

// The radio answers the last frame with FE FE E0 <address> FB FD, or FA in
// place of FB when it refuses (a frequency outside its bands). An answer a
// reader has taken already is not waited for again; none is `unheard`.
enum class Answer { ok, refused, unheard };

Answer civ_answer(Station& station) {
  uint8_t got[2 * kAnswerLength];
  int n =
      reply_read_since_send(station) ? 0 : read_reply(station, got, static_cast<int>(sizeof got), kMemoryReplyWaitMs);
  for (int i = 0; i + kAnswerLength <= n; ++i) {
    const uint8_t* f = got + i;
    if (f[0] != civ::kPreamble || f[1] != civ::kPreamble || f[civ::kToPos] != civ::kController ||
        f[civ::kFromPos] != address(station) || f[kAnswerLength - 1] != civ::kEndOfMessage)
      continue;
    if (f[civ::kCommandPos] == civ::kOk) return Answer::ok;
    if (f[civ::kCommandPos] == civ::kRefused) return Answer::refused;
  }
  return Answer::unheard;
}

// Where no answer came (a reader took it, or the radio does not send one)
// a frequency read tells whether a radio is there or only its interface,
// which echoes with the radio off.
Presence civ_confirm(Station& station) {
  switch (civ_answer(station)) {
    case Answer::ok: return Presence::answered;
    case Answer::refused: return Presence::refused;
    case Answer::unheard: break;
  }
  civ::ReplyBuffer buffer{};
  civ::put_request(buffer, address(station), civ::kReadFrequency);
  if (send_to_radio(station, buffer.data(), 6) != SendResult::sent) return Presence::no_reply;
  int n = read_reply(station, buffer.data(), kFrequencyReplyMax, kFrequencyReplyWaitMs);
  bool reply = n > civ::kCommandPos && buffer[civ::kToPos] == civ::kController &&
               buffer[civ::kFromPos] == address(station) && buffer[civ::kCommandPos] == civ::kReadFrequency;
  return reply ? Presence::answered : Presence::no_reply;
}

// The answer to a command just sent. A frame that did not reach the radio
// has none; one whose answer a reader took (the memory select reads its
// own) was answered.
Presence civ_acknowledge(Station& station) {
  if (!last_send_reached_radio(station)) return Presence::no_reply;
  if (reply_read_since_send(station)) return Presence::answered;
  switch (civ_answer(station)) {
    case Answer::ok: return Presence::answered;
    case Answer::refused: return Presence::refused;
    case Answer::unheard: break;
  }
  return Presence::no_reply;
}

bool civ_reply_complete(Station& station, const uint8_t* bytes, int length) {
  return civ::ends_with_reply(bytes, length, address(station), station.radio.four_byte_freq != 0);
}

}  // namespace

const FamilyOps civ_ops = {civ_freq,    civ_mode,          civ_memo,
                           civ_vfo,     civ_scan,          {civ_poll_frequency, civ_poll_mode},
                           civ_confirm, civ_reply_complete, civ_acknowledge};
