// Split: transmitting on other values than the radio receives on. None of
// these radios transmits on its other VFO under control, so where the
// program keys the transmitter itself (--ptt) it tunes the radio to the
// transmit frequency and mode before the line goes up, and back to the
// receive ones after it drops, each a set of the command language that the
// radio acknowledges before the line moves.
#include "command/radio_commands.h"
#include "control/control_port.h"
#include "control/rig_rows.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace control {

namespace {

struct Split {
  bool on = false;
  const char* vfo = "VFOB";  // the transmitting VFO
  VfoValues transmit;        // what a client gave it (I, X); none yet: hz -1, no mode
  // Tuned for transmitting: what the radio received on before, and what it
  // was tuned to.
  bool retuned = false;
  VfoValues receive, tuned;
};

Split& split(Station& station) { return station.part<Split>(); }

// A mode read as the mode a set gives back, or nullptr for one no set
// gives (RTTY read from the radio).
const ModeName* settable(const ModeRead* mode) { return mode != nullptr ? find_mode_name(mode->name) : nullptr; }

// Tunes the radio to `to` where it is not there already (`from`), each set
// acknowledged before the next.
int tune(Station& station, const VfoValues& from, const VfoValues& to) {
  if (to.hz >= 0 && to.hz != from.hz) {
    set_frequency(station, Frequency(static_cast<uint32_t>(to.hz)));
    if (int status = acknowledge_sends(station); status != kOk) return status;
  }
  const ModeName* mode = settable(to.mode);
  if (mode != nullptr && mode != settable(from.mode)) {
    set_mode(station, mode->mode);
    if (int status = acknowledge_sends(station); status != kOk) return status;
  }
  return kOk;
}

int tune_back(Station& station) {
  Split& s = split(station);
  if (!s.retuned) return kOk;
  s.retuned = false;
  return tune(station, s.tuned, s.receive);
}

// The mode a client names, read back as the radio reports it.
const ModeRead* as_read(const ModeName& mode) {
  struct Reported {
    Mode set;
    ReportedMode read;
  };
  static constexpr Reported kReported[] = {{Mode::am, ReportedMode::am}, {Mode::cw, ReportedMode::cw},
                                           {Mode::usb, ReportedMode::usb}, {Mode::lsb, ReportedMode::lsb},
                                           {Mode::fm, ReportedMode::fm}};
  for (const Reported& r : kReported) {
    if (r.set == mode.mode) return mode_read(r.read, false);
  }
  return nullptr;
}

}  // namespace

bool split_offered(Station& station) { return ptt_line_named(station) && !station.radio.single_vfo_receiver; }

bool split_on(Station& station) { return split(station).on; }

const char* split_vfo(Station& station) { return split(station).vfo; }

bool tuned_for_transmit(Station& station, VfoValues& receive) {
  const Split& s = split(station);
  if (s.retuned) receive = s.receive;
  return s.retuned;
}

bool split_values(Station& station, const char* vfo, VfoValues& values) {
  const Split& s = split(station);
  if (std::string_view(vfo) != s.vfo || (s.transmit.hz < 0 && s.transmit.mode == nullptr)) return false;
  values = vfo_values(station, current_vfo(station));
  if (s.transmit.hz >= 0) values.hz = s.transmit.hz;
  if (s.transmit.mode != nullptr) values.mode = s.transmit.mode;
  return true;
}

// "S 1 VFOB": split on, transmitting on VFO B; "S 0" off, on every radio.
Reply set_split_vfo(Station& station, const Asked& a) {
  Split& s = split(station);
  if (a.args[0] == "0") {
    s.on = false;
    return {};
  }
  if (a.args[0] != "1") return {kInvalid, {}};
  if (!split_offered(station)) return {kNotAvailable, {}};
  const char* vfo = a.args.size() > 1 ? named_vfo(station, a.args[1]) : "VFOB";
  if (vfo == nullptr || std::string_view(vfo) == "MEM") return {kInvalid, {}};
  s.on = true;
  s.vfo = vfo;
  return {};
}

Reply get_split_vfo(Station& station, const Asked&) {
  const Split& s = split(station);
  return {kOk, {{"Split", s.on ? "1" : "0"}, {"TX VFO", s.on ? s.vfo : current_vfo(station)}}};
}

Reply set_split_freq(Station& station, const Asked& a) {
  if (!split_offered(station)) return {kNotAvailable, {}};
  std::optional<Frequency> frequency = frequency_of_request(station, a.args[0]);
  if (!frequency) return {kInvalid, {}};
  split(station).transmit.hz = frequency->hz();
  return {};
}

Reply set_split_mode(Station& station, const Asked& a) {
  if (a.args[0] == "?") return {kOk, {}, {}, mode_list()};
  if (!split_offered(station)) return {kNotAvailable, {}};
  const ModeName* mode = find_mode_name(a.args[0]);
  if (mode == nullptr) return {kInvalid, {}};
  split(station).transmit.mode = as_read(*mode);
  return {};
}

// With split off the transmitter uses the receive frequency and mode.
Reply get_split_freq(Station& station, const Asked&) {
  VfoValues v = vfo_values(station, current_vfo(station));
  if (split_on(station)) split_values(station, split_vfo(station), v);
  if (v.hz < 0) return {kTimeout, {}};
  return {kOk, {{"TX Frequency", std::to_string(v.hz)}}};
}

Reply get_split_mode(Station& station, const Asked&) {
  VfoValues v = vfo_values(station, current_vfo(station));
  if (split_on(station)) split_values(station, split_vfo(station), v);
  if (v.mode == nullptr) return {kTimeout, {}};
  return {kOk, {{"TX Mode", v.mode->name}, {"TX Passband", std::to_string(v.mode->passband_hz)}}};
}

int key_transmitter(Station& station, bool on, int session) {
  Split& s = split(station);
  if (!on) {
    set_transmit(station, false, session);
    return tune_back(station);
  }
  if (s.on && split_offered(station) && !s.retuned && !transmitting(station)) {
    VfoValues transmit;
    if (split_values(station, s.vfo, transmit)) {
      const VfoValues receive = reading_values(station);
      if (receive.hz < 0) return kTimeout;
      s.receive = receive;
      s.tuned = transmit;
      s.retuned = true;
      const int status = tune(station, receive, transmit);
      if (status != kOk) {
        // Not keyed off the transmit frequency: back where it received.
        tune_back(station);
        return status;
      }
    }
  }
  set_transmit(station, true, session);
  return kOk;
}

void return_to_receive(Station& station) {
  if (split(station).retuned && !transmitting(station)) tune_back(station);
}

void end_split(Station& station) {
  if (split(station).retuned) key_transmitter(station, false, -1);
}

}  // namespace control
