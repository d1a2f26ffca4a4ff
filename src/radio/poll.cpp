#include "state/catalogue.h"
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

// Frequency frames by family: MHz digits the frame carries.
struct FrequencyReach {
  Family family;
  uint32_t highest_hz;
};
constexpr uint32_t kBelow100MHz = 99999990;
constexpr uint32_t kBelow1000MHz = 999999990;
const FrequencyReach kReach[] = {
    {Family::civ, kBelow1000MHz},
    {Family::kenwood, kBelow1000MHz},
    {Family::yaesu, kBelow1000MHz},
    {Family::tentec, kBelow100MHz},
};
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
  Family family = radio_family(settings.radio_code);
  for (const FrequencyReach& r : kReach) {
    if (r.family == family) return r.highest_hz;
  }
  return kBelow1000MHz;
}
