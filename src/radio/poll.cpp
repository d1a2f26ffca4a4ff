#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "state/state_reset.h"
#include "radio/family.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/status_texts.h"

namespace {
uint32_t g_polls_asked = 0;
state::StateReset registered([] { g_polls_asked = 0; });
}  // namespace

void poll_radio_status() {
  // Without a working port nothing answers: the display shows a silent
  // radio instead of the last texts, and no poll waits on the line.
  if (!radio_port_ready()) {
    show_status_texts(blank_status_texts());
    return;
  }
  // A poll that sent anything asked the radio.
  uint32_t before = radio_sends;
  family_ops(settings.radio_code).poll();
  if (radio_sends != before) ++g_polls_asked;
}

uint32_t status_polls_asked() { return g_polls_asked; }

uint32_t highest_frequency_hz() {
  if (radio_state.four_byte_freq) return kBelow100MHz;
  return family_traits(settings.radio_code).highest_hz;
}
