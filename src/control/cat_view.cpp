#include "control/cat_view.h"

#include <cstdio>
#include <string_view>

#include "control/control_port.h"
#include "control/rig_protocol.h"
#include "radio/ptt.h"
#include "state/radio_state.h"
#include "state/station.h"
#include "state/values.h"

namespace control {

namespace {

// The TS-2000's mode digits for what the radios report; the modes it has
// no digit for (packet, tune) as the base mode they run on.
char mode_digit(ReportedMode mode) {
  struct Row {
    ReportedMode mode;
    char digit;
  };
  static constexpr Row kDigits[] = {
      {ReportedMode::lsb, '1'},  {ReportedMode::usb, '2'},  {ReportedMode::cw, '3'},
      {ReportedMode::fm, '4'},   {ReportedMode::am, '5'},   {ReportedMode::rtty, '6'},
      {ReportedMode::fsk, '6'},  {ReportedMode::packet, '2'}, {ReportedMode::ssb, '2'},
      {ReportedMode::tune, '3'},
  };
  for (const Row& r : kDigits) {
    if (r.mode == mode) return r.digit;
  }
  return '0';
}

// The memory channel held as nibbles (0x12 is twelve), as a number.
int nibbles_value(uint16_t nibbles) {
  int value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((nibbles >> shift) & 0xF) % 10;
  return value;
}

}  // namespace

CatView cat_view(Station& station, const CatView& previous) {
  const Reading& r = station.radio.reading;
  CatView v = previous;
  v.hz = r.frequency.hz();
  v.mode = mode_digit(r.mode);
  v.scanning = r.scanning;
  v.transmitting = transmitting(station);
  v.split = split_on(station);
  v.channel = r.channel.kind == Channel::Kind::memory ? r.channel.memory : nibbles_value(station.radio.memory_channel);
  switch (r.channel.kind) {
    case Channel::Kind::memory:
      v.function = '2';
      break;
    case Channel::Kind::vfo_b:
      v.function = '1';
      break;
    case Channel::Kind::vfo_a:
      v.function = '0';
      break;
    default:
      // The radio does not say: the VFO last selected.
      v.function = station.radio.vfo_letter == 'B' ? '1' : '0';
      break;
  }
  // After another VFO was chosen the frequency read is the old VFO's until
  // the poll after it: none is the news of a VFO then.
  const bool fresh = readings_fresh(station);
  if (fresh && v.hz != 0 && v.function == '0') v.vfo_a_hz = v.hz;
  if (fresh && v.hz != 0 && v.function == '1') v.vfo_b_hz = v.hz;
  if (fresh && v.function == '0') v.vfo_a_mode = v.mode;
  if (fresh && v.function == '1') v.vfo_b_mode = v.mode;
  if (v.vfo_a_hz == 0) v.vfo_a_hz = v.hz;
  if (v.vfo_b_hz == 0) v.vfo_b_hz = v.hz;
  v.tx_function = v.function;
  if (v.split) v.tx_function = split_vfo(station) == std::string_view("VFOB") ? '1' : '0';
  return v;
}

std::string cat_status_answer(const CatView& v) {
  char text[64];
  std::snprintf(text, sizeof text, "IF%011u     +000000%03d%c%c%c%c%c0000;", static_cast<unsigned>(v.hz),
                v.channel % 1000, v.transmitting ? '1' : '0', v.mode, v.function, v.scanning ? '1' : '0',
                v.split ? '1' : '0');
  return text;
}

}  // namespace control
