#include "command/batch_end.h"

#include "command/interpreter.h"
#include "command/status_report.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "state/settings.h"
#include "state/station.h"

void confirm_batch_run(Station& station) {
  // The families without an echo hear nothing back from their commands,
  // and a CI-V interface echoes with the radio off: only an answer from the
  // radio tells a script that it was set.
  switch (confirm_radio(station)) {
    case Presence::answered: break;
    case Presence::no_reply: report_error(station, "No reply from radio"); break;
    case Presence::refused: report_error(station, "Radio refused command"); break;
  }
}

void end_batch_run(Station& station, bool report_status, bool confirm, bool name_device) {
  if (report_status) {
    if (name_device) {
      station.machine().dos().print(std::string(station.settings.port_name) + ": " +
                                    serial_binding(station, station.settings.port_address).name + "\n");
    }
    report_radio_status(station);
  } else if (confirm) {
    confirm_batch_run(station);
  }
}
