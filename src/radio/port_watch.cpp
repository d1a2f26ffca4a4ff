/*
 * Reopens the radio's serial port while it is not working and words the notice for the status row.
 * radio_port_ready asks the serial layer for the line's status, writes the notice and, once a
 * retry is due, closes and opens the port. The retry clock and both texts sit in the station's
 * PortWatch part, so a returned pointer shows whatever a later call writes there.
 */
#include "radio/port_watch.h"

#include <cstdio>
#include <string>

#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "serial/serial.h"
#include "state/station.h"

namespace {

// About one second of BIOS timer ticks (18.2 a second).
constexpr uint32_t kRetryTicks = 18;
constexpr int kQueueSize = 2048;

struct PortWatch {
  bool tried = false;
  uint32_t last_try = 0;
  char notice[40] = "";
  char lost[40] = "";
};

void describe(const pc::LineStatus& line, char (&notice)[40]) {
  if (line.working) {
    // Open refused for another reason (an interrupt line the driver does
    // not serve, no free slot).
    std::snprintf(notice, sizeof notice, "Can't open com_port");
  } else if (line.lost) {
    std::snprintf(notice, sizeof notice, "Radio port lost: %s", line.device.c_str());
  } else {
    std::snprintf(notice, sizeof notice, "%s: %s", line.device.c_str(), line.reason.c_str());
  }
}

}  // namespace

bool radio_port_ready(Station& station) {
  PortWatch& watch = station.part<PortWatch>();
  const SettingsRecord& settings = station.settings;
  pc::LineStatus line = serial_line_status(station, settings.port_address);
  if (station.radio.port != nullptr && line.working) {
    watch.notice[0] = '\0';
    return true;
  }
  describe(line, watch.notice);
  uint32_t now = station.machine().bios_ticks();
  // The notice above is renewed on each failing call, the attempt is not: with last_try 100, tick
  // 110 returns here and tick 118 tries. The unsigned difference stays right when the count wraps.
  if (watch.tried && now - watch.last_try < kRetryTicks) return false;
  watch.tried = true;
  watch.last_try = now;
  if (station.radio.port != nullptr) serial_close(station, station.radio.port);
  station.radio.port = serial_open(station, settings.port_address, settings.port_irq, settings.baud_divisor,
                                   settings.serial_options, kQueueSize);
  if (station.radio.port == nullptr) {
    // Asked anew, so that the notice tells the state after the failed open.
    describe(serial_line_status(station, settings.port_address), watch.notice);
    return false;
  }
  watch.notice[0] = '\0';
  return true;
}

const char* radio_port_notice(Station& station) { return station.part<PortWatch>().notice; }

const char* radio_port_lost(Station& station) {
  pc::LineStatus line = serial_line_status(station, station.settings.port_address);
  if (line.working || !line.lost) return nullptr;
  PortWatch& watch = station.part<PortWatch>();
  // A buffer of its own, so that asking here leaves the status row's notice as it was.
  describe(line, watch.lost);
  return watch.lost;
}
