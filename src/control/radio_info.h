// What the RadioInfo broadcast of contest loggers tells of the radio
// (antenna switches, band decoders and dashboards follow a radio by it),
// as values taken from what the program holds: the Reading of the status
// poll, the transmitter, split as the control port tells it.
#pragma once
#include <cstdint>
#include <string>

class Station;

namespace control {

struct RadioInfo {
  bool connected = false;  // the radio answers the poll
  uint32_t rx_hz = 0;      // 0 while it does not
  uint32_t tx_hz = 0;      // the receive frequency unless split
  std::string mode;        // as the loggers name it: CW, USB, LSB, AM, FM, RTTY; empty for none
  bool split = false;
  bool transmitting = false;
  std::string radio_name;     // the model
  std::string operator_call;  // the callsign of the setup menu
  friend bool operator==(const RadioInfo&, const RadioInfo&) = default;
};

RadioInfo radio_info(Station& station);

}  // namespace control
