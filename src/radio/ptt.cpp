/*
 * Keys the transmitter by switching a modem control line of the radio's port and schedules a
 * time-out with each keying. An off request, the time-out and the owner's release all end in
 * unkey, which cancels the pending event, forgets the owner and drops the line.
 */
#include "radio/ptt.h"

#include "pc/machine.h"
#include "serial/serial.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace {

struct Transmitter {
  uint64_t timeout_us = kDefaultTransmitTimeoutUs;
  int owner = -1;
  pc::EventId timeout = 0;
  pc::Machine* machine = nullptr;  // where the time-out is scheduled
  Transmitter() = default;
  Transmitter(const Transmitter&) = delete;
  Transmitter& operator=(const Transmitter&) = delete;
  // A time-out still to come goes with its station.
  ~Transmitter() {
    if (timeout != 0) machine->cancel(timeout);
  }
};

void unkey(Station& station) {
  Transmitter& tx = station.part<Transmitter>();
  if (tx.timeout != 0) station.machine().cancel(tx.timeout);
  tx.timeout = 0;
  tx.owner = -1;
  serial_set_line(station, station.radio.port, serial_ptt_line(station), false);
}

}  // namespace

void set_transmit_timeout(Station& station, uint64_t timeout_us) {
  station.part<Transmitter>().timeout_us = timeout_us;
}

bool ptt_line_named(Station& station) { return serial_ptt_line(station) != 0; }

void set_transmit(Station& station, bool on, int owner) {
  if (!ptt_line_named(station)) return;
  if (!on) {
    unkey(station);
    return;
  }
  Transmitter& tx = station.part<Transmitter>();
  // Keying again starts the full time-out anew under the new owner; left in place, the older event
  // would unkey too early.
  if (tx.timeout != 0) station.machine().cancel(tx.timeout);
  tx.owner = owner;
  tx.machine = &station.machine();
  tx.timeout = station.machine().schedule_in(tx.timeout_us, [&station] {
    // The event has fired, so its id is cleared before unkey, which would otherwise cancel it.
    station.part<Transmitter>().timeout = 0;
    unkey(station);
  });
  serial_set_line(station, station.radio.port, serial_ptt_line(station), true);
}

bool transmitting(Station& station) { return serial_line_on(station.radio.port, serial_ptt_line(station)); }

// An owner whose keying another has since taken over unkeys nothing.
void release_transmit(Station& station, int owner) {
  if (owner == station.part<Transmitter>().owner) unkey(station);
}
