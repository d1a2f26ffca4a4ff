#include "control/radio_info.h"

#include <cstdlib>
#include <string_view>

#include "control/rig_rows.h"
#include "radio/ptt.h"
#include "state/station.h"

namespace control {

namespace {

// A value of the control port's get, by its label.
std::string value_of(Station& station, const char* command, std::string_view label) {
  Reply reply = evaluate(station, Request{find_rig_command(command), {}});
  if (reply.status != kOk) return {};
  for (const auto& [l, v] : reply.values) {
    if (label == l) return v;
  }
  return {};
}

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
  if (info.connected) info.rx_hz = r.frequency.hz();
  info.mode = logger_mode(r);
  // Split as the control port's own gets tell it, so that one
  // implementation serves every front end.
  info.split = value_of(station, "get_split_vfo", "Split") == "1";
  info.tx_hz = info.rx_hz;
  if (info.split) info.tx_hz = static_cast<uint32_t>(std::strtoul(value_of(station, "get_split_freq", "TX Frequency").c_str(), nullptr, 10));
  info.transmitting = transmitting(station);
  info.radio_name = model_name(station);
  info.operator_call = station.settings.callsign;
  while (!info.operator_call.empty() && info.operator_call.back() == ' ') info.operator_call.pop_back();
  return info;
}

}  // namespace control
