#include "radio/port_watch.h"

#include <cstdio>
#include <string>

#include "state/radio_state.h"
#include "state/settings.h"
#include "state/state_reset.h"
#include "pc/machine.h"
#include "serial/serial.h"
#include "state/station.h"

namespace {

// About one second of BIOS timer ticks (18.2 a second).
constexpr uint32_t kRetryTicks = 18;
constexpr int kQueueSize = 2048;

bool g_tried = false;
uint32_t g_last_try = 0;
char g_notice[40] = "";
char g_lost[40] = "";

void reset_port_watch() {
  g_tried = false;
  g_last_try = 0;
  g_notice[0] = '\0';
}
state::StateReset registered(&reset_port_watch);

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

void set_notice(const pc::LineStatus& line) { describe(line, g_notice); }

}  // namespace

bool radio_port_ready() {
  pc::LineStatus line = serial_line_status(station().settings.port_address);
  if (station().radio.port != nullptr && line.working) {
    g_notice[0] = '\0';
    return true;
  }
  set_notice(line);
  uint32_t now = pc::machine().bios_ticks();
  if (g_tried && now - g_last_try < kRetryTicks) return false;
  g_tried = true;
  g_last_try = now;
  if (station().radio.port != nullptr) serial_close(station().radio.port);
  station().radio.port =
      serial_open(station().settings.port_address, station().settings.port_irq, station().settings.baud_divisor, station().settings.serial_options, kQueueSize);
  if (station().radio.port == nullptr) {
    set_notice(serial_line_status(station().settings.port_address));
    return false;
  }
  g_notice[0] = '\0';
  return true;
}

const char* radio_port_notice() { return g_notice; }

const char* radio_port_lost() {
  pc::LineStatus line = serial_line_status(station().settings.port_address);
  if (line.working || !line.lost) return nullptr;
  describe(line, g_lost);
  return g_lost;
}
