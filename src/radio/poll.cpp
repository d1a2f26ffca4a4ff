#include <algorithm>

#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "radio/family.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "pc/machine.h"
#include "state/station.h"

Hook<bool(Station& station)> poll_yield_hook{"poll_yield_hook"};

namespace {

// Polls in a row that asked and got no reply before the status row says so:
// one lost reply on a busy line is no silent radio.
constexpr int kSilentPollsTold = 3;
// A poll that ended this recently is the reading a status read takes as it
// is: the main loop's pass after it serves what waited for it.
constexpr uint64_t kJustEndedUs = 50000;

struct PollProgress {
  uint32_t asked = 0;              // polls ended that asked the radio
  const FamilyOps* ops = nullptr;  // of the poll under way
  int next = 0;                    // its next exchange; 0: none under way
  bool asking = false;             // it has sent a request
  uint32_t sends_at_yield = 0;     // radio_sends when it let other work go first
  uint64_t ended_us = 0;           // when the last poll that asked ended ...
  uint32_t sends_at_end = 0;       // ... and radio_sends then
  bool awaited = false;            // the texts await a poll ...
  uint32_t awaited_after = 0;      // ... that ends after this count
  int silent_polls = 0;            // in a row that asked and had no reply
};

// What every family's decoding leaves when no reply came: no frequency.
bool frequency_said(Station& station) { return station.radio.reading.frequency_digits.said; }

// For the length of one exchange, a display's `while_waiting` runs as an
// event on the machine's clock at each moment it asks for. An event runs
// inside whichever wait is under way at that moment, as a device's
// interrupt would: the wait neither ends early nor lasts longer for it, and
// no byte goes or is taken for it.
class WaitingDisplay {
 public:
  WaitingDisplay(Station& station, uint64_t (*while_waiting)(Station& station))
      : station_(station), while_waiting_(while_waiting) {
    if (while_waiting_ != nullptr) call();
  }
  ~WaitingDisplay() {
    if (pending_) station_.machine().cancel(event_);
  }
  WaitingDisplay(const WaitingDisplay&) = delete;
  WaitingDisplay& operator=(const WaitingDisplay&) = delete;

 private:
  void call() {
    pending_ = false;
    // At least a microsecond on: a display that asks for no time at all is
    // called again after it, not over and over at one moment.
    uint64_t in_us = std::max<uint64_t>(while_waiting_(station_), 1);
    event_ = station_.machine().schedule_in(in_us, [this] { call(); });
    pending_ = true;
  }

  Station& station_;
  uint64_t (*while_waiting_)(Station& station);
  pc::EventId event_ = 0;
  bool pending_ = false;
};

// The poll from where it is; with `may_yield`, it lets work that waits go
// first between two exchanges.
void run_poll(Station& station, bool may_yield, const PollDisplay& display) {
  PollProgress& poll = station.part<PollProgress>();
  // Without a working port nothing answers: the display shows a silent
  // radio instead of the last texts, and no poll waits on the line.
  if (!radio_port_ready(station)) {
    take_reading(station, Reading{}, kAllParts);
    poll.next = 0;
    poll.silent_polls = 0;
    return;
  }
  // Another model chosen meanwhile starts its own poll from the beginning.
  const FamilyOps& ops = family_ops(station.settings.radio_code);
  // A command sent meanwhile makes what the first exchanges read stale: the
  // poll then starts over.
  if (poll.ops != &ops || (poll.next != 0 && radio_sends(station) != poll.sends_at_yield)) {
    poll.ops = &ops;
    poll.next = 0;
    poll.asking = false;
  }
  while (poll.next < kMaxPollExchanges && ops.poll[poll.next] != nullptr) {
    if (poll.next > 0 && may_yield && poll_yield_hook(station)) {
      poll.sends_at_yield = radio_sends(station);
      return;
    }
    // An exchange that sent anything asked the radio.
    uint32_t before = radio_sends(station);
    {
      WaitingDisplay waiting(station, display.while_waiting);
      ops.poll[poll.next++](station);
    }
    if (radio_sends(station) != before) poll.asking = true;
    // What this exchange read is shown now, not after the ones that follow
    // (a CI-V mode exchange takes some 180 ms more); the caller draws the
    // last one.
    const bool more = poll.next < kMaxPollExchanges && ops.poll[poll.next] != nullptr;
    if (more && display.after_exchange != nullptr) display.after_exchange(station);
  }
  if (poll.asking) {
    ++poll.asked;
    poll.ended_us = station.machine().now_us();
    poll.sends_at_end = radio_sends(station);
    poll.silent_polls = frequency_said(station) ? 0 : std::min(poll.silent_polls + 1, kSilentPollsTold);
  }
  poll.next = 0;
  poll.asking = false;
}

}  // namespace

void poll_radio_status(Station& station, const PollDisplay& display) { run_poll(station, true, display); }

void finish_status_poll(Station& station) {
  if (station.part<PollProgress>().next != 0) run_poll(station, false, {});
}

bool radio_silent(Station& station) { return station.part<PollProgress>().silent_polls >= kSilentPollsTold; }

bool status_poll_under_way(Station& station) { return station.part<PollProgress>().next != 0; }

bool status_reading_current(Station& station) {
  const PollProgress& poll = station.part<PollProgress>();
  if (texts_await_poll(station) || poll.ops != &family_ops(station.settings.radio_code)) return false;
  if (poll.next != 0) return radio_sends(station) == poll.sends_at_yield;
  return poll.asked > 0 && radio_sends(station) == poll.sends_at_end &&
         station.machine().now_us() - poll.ended_us <= kJustEndedUs;
}

void texts_need_poll(Station& station) {
  PollProgress& poll = station.part<PollProgress>();
  poll.awaited = true;
  // A poll under way read some of the texts before the command, but the
  // command's bytes make it start over: the next poll to end reads them all
  // after it.
  poll.awaited_after = poll.asked;
}

bool texts_await_poll(Station& station) {
  PollProgress& poll = station.part<PollProgress>();
  if (poll.awaited && poll.asked > poll.awaited_after) poll.awaited = false;
  return poll.awaited;
}

uint32_t status_polls_asked(Station& station) { return station.part<PollProgress>().asked; }

uint32_t highest_frequency_hz(Station& station) {
  if (station.radio.four_byte_freq) return kBelow100MHz;
  return family_traits(station.settings.radio_code).highest_hz;
}
