// The dumps a client reads of what the radio in use can do: the state dump
// it reads when it connects, and the capabilities as a person reads them.
#include <cstdio>

#include "control/rig_rows.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace control {

namespace {

// Appends printf-formatted text.
template <typename... Values>
void add(std::string& s, const char* format, Values... values) {
  char line[200];
  std::snprintf(line, sizeof line, format, values...);
  s += line;
}

constexpr unsigned kVfoA = 0x1, kVfoB = 0x2, kVfoMem = 0x10000000;

// The VFOs of the radio in use: a receiver with one VFO has no VFO B.
unsigned vfo_bits(Station& station) {
  return station.radio.single_vfo_receiver ? kVfoA | kVfoMem : kVfoA | kVfoB | kVfoMem;
}

}  // namespace

const char* model_name(Station& station) {
  const RadioModel* model = current_model(station);
  return model != nullptr ? model->name : "?";
}

std::string dump_state(Station& station) {
  const double low = kLowestHz;
  const double high = static_cast<double>(highest_frequency_hz(station));
  const unsigned modes = mode_bits();
  std::string s;
  // Protocol version, rig model (the network client's), ITU region.
  s += "1\n2\n0\n";
  // Receive ranges: start, end, modes, power low and high, VFOs, antennas.
  add(s, "%.6f %.6f 0x%x -1 -1 0x%x 0x1\n", low, high, modes, vfo_bits(station));
  s += "0 0 0 0 0 0 0\n";
  // No transmit ranges: this control never keys the transmitter.
  s += "0 0 0 0 0 0 0\n";
  // Tuning steps: the radios' 10 Hz.
  add(s, "0x%x 10\n", modes);
  s += "0 0\n";
  // Filters: the normal passband of each mode.
  for (const ModeName& m : mode_names()) add(s, "0x%x %d\n", m.bit, m.passband_hz);
  s += "0 0\n";
  // Most RIT, XIT, IF shift; announcements; preamplifiers; attenuators.
  s += "0\n0\n0\n0\n\n\n";
  // Functions and levels to get and set, parameters to get and set: none.
  s += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";
  // Frequency and mode count as targetable: a client that is told they are
  // not reads the other VFO by switching the radio to it and back at every
  // connection.
  // PTT through this port (Hamlib's "rig" PTT) when a line is named.
  add(s, "vfo_ops=0x0\nptt_type=0x%x\ntargetable_vfo=0x3\n", ptt_line_named(station) ? 1 : 0);
  s += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
  s += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n";
  // How long a client waits for an answer: a set waits for the exchange
  // under way on the line and then takes its own.
  add(s, "timeout=%d\n", kAnswerTimeoutMs);
  add(s, "rig_model=2\nrigctld_version=Tovril %s (%s)\n", TOVRIL_VERSION, model_name(station));
  s += "done\n";
  return s;
}

std::string dump_caps(Station& station) {
  std::string s;
  add(s, "Caps dump for model: 2\nModel name:\t%s\nMfg name:\tTovril\nBackend version:\t%s\n", model_name(station),
      TOVRIL_VERSION);
  s += "Backend status:\tStable\nRig type:\tTransceiver\n";
  s += ptt_line_named(station) ? "PTT type:\tRig capable\n" : "PTT type:\tNone\n";
  s += "DCD type:\tNone\n";
  s += "Port type:\tNetwork link\n";
  add(s, "Write delay: 0mS, timeout %dmS, 0 retry\n", kAnswerTimeoutMs);
  s += "Post Write delay: 0mS\nHas targetable VFO: N\nHas async data support: N\n";
  s += "Mode list: " + mode_list();
  s += "VFO list: " + vfo_list(station);
  s += "RX ranges #1 for " + std::string(model_name(station)) + ":\n";
  add(s, "\t%d Hz - %u Hz\n", kLowestHz, highest_frequency_hz(station));
  s += "Tuning steps:\n\t10 Hz:   \t" + mode_list();
  // What can be set and got: the rows of the commands that name it.
  for (const RigCommand& c : rig_commands()) {
    if (c.capability == nullptr) continue;
    s += std::string(c.kind == Kind::set ? "Can set " : "Can get ") + c.capability + ":\t" +
         (c.offered(station) ? "Y" : "N") + "\n";
  }
  return s;
}

}  // namespace control
