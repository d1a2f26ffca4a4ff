#include <algorithm>

#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "state/state_reset.h"
#include "radio/family.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/reading.h"
#include "state/station.h"

Hook<bool()> poll_yield_hook{"poll_yield_hook"};

namespace {

// Polls in a row that asked and got no reply before the status row says so:
// one lost reply on a busy line is no silent radio.
constexpr int kSilentPollsTold = 3;

struct PollProgress {
  uint32_t asked = 0;              // polls ended that asked the radio
  const FamilyOps* ops = nullptr;  // of the poll under way
  int next = 0;                    // its next exchange; 0: none under way
  bool asking = false;             // it has sent a request
  uint32_t sends_at_yield = 0;     // radio_sends when it let other work go first
  bool awaited = false;            // the texts await a poll ...
  uint32_t awaited_after = 0;      // ... that ends after this count
};
PollProgress g_poll;
int g_silent_polls = 0;
state::StateReset registered([] {
  g_poll = PollProgress{};
  g_silent_polls = 0;
});

// What every family's decoding leaves when no reply came: no frequency.
bool frequency_said() { return station().radio.reading.frequency_digits.said; }

}  // namespace

void poll_radio_status() {
  // Without a working port nothing answers: the display shows a silent
  // radio instead of the last texts, and no poll waits on the line.
  if (!radio_port_ready()) {
    take_reading(Reading{}, kAllParts);
    g_poll.next = 0;
    g_silent_polls = 0;
    return;
  }
  // Another model chosen meanwhile starts its own poll from the beginning.
  const FamilyOps& ops = family_ops(station().settings.radio_code);
  // A command sent meanwhile makes what the first exchanges read stale: the
  // poll then starts over.
  if (g_poll.ops != &ops || (g_poll.next != 0 && radio_sends != g_poll.sends_at_yield)) {
    g_poll.ops = &ops;
    g_poll.next = 0;
    g_poll.asking = false;
  }
  while (g_poll.next < kMaxPollExchanges && ops.poll[g_poll.next] != nullptr) {
    if (g_poll.next > 0 && poll_yield_hook()) {
      g_poll.sends_at_yield = radio_sends;
      return;
    }
    // An exchange that sent anything asked the radio.
    uint32_t before = radio_sends;
    ops.poll[g_poll.next++]();
    if (radio_sends != before) g_poll.asking = true;
  }
  if (g_poll.asking) {
    ++g_poll.asked;
    g_silent_polls = frequency_said() ? 0 : std::min(g_silent_polls + 1, kSilentPollsTold);
  }
  g_poll.next = 0;
  g_poll.asking = false;
}

bool radio_silent() { return g_silent_polls >= kSilentPollsTold; }

bool status_poll_under_way() { return g_poll.next != 0; }

void texts_need_poll() {
  g_poll.awaited = true;
  // A poll under way read some of the texts before the command, but the
  // command's bytes make it start over: the next poll to end reads them all
  // after it.
  g_poll.awaited_after = g_poll.asked;
}

bool texts_await_poll() {
  if (g_poll.awaited && g_poll.asked > g_poll.awaited_after) g_poll.awaited = false;
  return g_poll.awaited;
}

uint32_t status_polls_asked() { return g_poll.asked; }

uint32_t highest_frequency_hz() {
  if (station().radio.four_byte_freq) return kBelow100MHz;
  return family_traits(station().settings.radio_code).highest_hz;
}
