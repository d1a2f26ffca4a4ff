#include "radio/ptt.h"

#include "pc/machine.h"
#include "serial/serial.h"
#include "state/radio_state.h"
#include "state/state_reset.h"
#include "state/station.h"

uint64_t transmit_timeout_us = kDefaultTransmitTimeoutUs;

namespace {

int g_owner = -1;
pc::EventId g_timeout = 0;

void reset_ptt() {
  transmit_timeout_us = kDefaultTransmitTimeoutUs;
  g_owner = -1;
  g_timeout = 0;
}
state::StateReset registered(&reset_ptt);

void unkey() {
  if (g_timeout != 0) pc::machine().cancel(g_timeout);
  g_timeout = 0;
  g_owner = -1;
  serial_set_line(station().radio.port, serial_ptt_line, false);
}

}  // namespace

bool ptt_line_named() { return serial_ptt_line != 0; }

void set_transmit(bool on, int owner) {
  if (!ptt_line_named()) return;
  if (!on) {
    unkey();
    return;
  }
  if (g_timeout != 0) pc::machine().cancel(g_timeout);
  g_owner = owner;
  g_timeout = pc::machine().schedule_in(transmit_timeout_us, [] {
    g_timeout = 0;
    unkey();
  });
  serial_set_line(station().radio.port, serial_ptt_line, true);
}

bool transmitting() { return serial_line_on(station().radio.port, serial_ptt_line); }

void release_transmit(int owner) {
  if (owner == g_owner) unkey();
}
