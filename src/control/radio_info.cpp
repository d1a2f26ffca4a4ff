#include "control/radio_info.h"

#include "control/rig_rows.h"
#include "radio/ptt.h"
#include "state/station.h"

namespace control {

namespace {

// The loggers name a data mode by its sideband, as the radio has it.
struct LoggerMode {
  ReportedMode mode;
  const char* name;
};
constexpr LoggerMode kLoggerModes[] = {{ReportedMode::packet, "USB"}};

std::string logger_mode(const Reading& r) {
  for (const LoggerMode& m : kLoggerModes) {
    if (m.mode == r.mode) return m.name;
  }
  const ModeRead* read = mode_read(r.mode, r.narrow);
  return read == nullptr ? "" : read->name;
}

}  // namespace

RadioInfo radio_info(Station& station) {
  RadioInfo info;
  const Reading& r = station.radio.reading;
  info.connected = reading_has_frequency(station);
  // The receive frequency, also while split has the radio tuned for
  // transmitting.
  const VfoValues receive = vfo_values(station, current_vfo(station));
  if (info.connected && receive.hz >= 0) info.rx_hz = static_cast<uint32_t>(receive.hz);
  info.mode = logger_mode(r);
  // Split as the control port has it: its transmit frequency, where a
  // client gave one, is the transmitter's.
  info.split = split_on(station);
  info.tx_hz = info.rx_hz;
  VfoValues transmit;
  if (info.split && split_values(station, split_vfo(station), transmit) && transmit.hz >= 0) {
    info.tx_hz = static_cast<uint32_t>(transmit.hz);
  }
  info.transmitting = transmitting(station);
  info.radio_name = model_name(station);
  info.operator_call = station.settings.callsign;
  while (!info.operator_call.empty() && info.operator_call.back() == ' ') info.operator_call.pop_back();
  return info;
}

}  // namespace control
