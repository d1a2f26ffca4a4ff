#include <algorithm>

#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "state/state_reset.h"
#include "radio/family.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/status_texts.h"

namespace {

// Polls in a row that asked and got no reply before the status row says so:
// one lost reply on a busy line is no silent radio.
constexpr int kSilentPollsTold = 3;

uint32_t g_polls_asked = 0;
int g_silent_polls = 0;
state::StateReset registered([] {
  g_polls_asked = 0;
  g_silent_polls = 0;
});

// What every family's decoding leaves when no reply came: nine blanks.
bool frequency_blank() {
  for (const char* p = radio_state.freq_text; *p != '\0'; ++p) {
    if (*p != ' ') return false;
  }
  return radio_state.freq_text[0] != '\0';
}

}  // namespace

void poll_radio_status() {
  // Without a working port nothing answers: the display shows a silent
  // radio instead of the last texts, and no poll waits on the line.
  if (!radio_port_ready()) {
    show_status_texts(blank_status_texts());
    g_silent_polls = 0;
    return;
  }
  // A poll that sent anything asked the radio.
  uint32_t before = radio_sends;
  family_ops(settings.radio_code).poll();
  if (radio_sends == before) return;
  ++g_polls_asked;
  g_silent_polls = frequency_blank() ? std::min(g_silent_polls + 1, kSilentPollsTold) : 0;
}

bool radio_silent() { return g_silent_polls >= kSilentPollsTold; }

uint32_t status_polls_asked() { return g_polls_asked; }

uint32_t highest_frequency_hz() {
  if (radio_state.four_byte_freq) return kBelow100MHz;
  return family_traits(settings.radio_code).highest_hz;
}
