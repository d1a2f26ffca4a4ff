// Reading back what the status poll read: the frequency, mode, VFO and
// channel of the Reading as the protocol's answers.
#include <cstdint>
#include <cstdio>

#include "control/rig_rows.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace control {

namespace {

// Channel digits held as nibbles, as a decimal number.
int nibbles_value(uint16_t nibbles) {
  int value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((nibbles >> shift) & 0xF) % 10;
  return value;
}

// What the reading holds, or nothing when it holds no frequency or no mode
// the protocol names (a radio that did not answer).
struct Shown {
  long long hz = -1;
  const ModeRead* mode = nullptr;
};

Shown shown(Station& station) {
  const Reading& r = station.radio.reading;
  return {reading_has_frequency(station) ? static_cast<long long>(r.frequency.hz()) : -1, mode_read(r.mode, r.narrow)};
}

Reply get_freq_as(Station& station, const char* label) {
  Shown s = shown(station);
  if (s.hz < 0) return {kTimeout, {}};
  return {kOk, {{label, std::to_string(s.hz)}}};
}

Reply get_mode_as(Station& station, const char* mode_label, const char* passband_label) {
  Shown s = shown(station);
  if (s.mode == nullptr) return {kTimeout, {}};
  return {kOk, {{mode_label, s.mode->name}, {passband_label, std::to_string(s.mode->passband_hz)}}};
}

// The "name=value" block of the rig information, with the CRC-32 of what
// comes before it, as the protocol's clients check it.
uint32_t crc32(std::string_view text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : text) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

// The VFO the reading names, else the last one selected.
const char* current_vfo(Station& station) {
  struct VfoName {
    Channel::Kind kind;
    const char* name;
  };
  static constexpr VfoName kNames[] = {
      {Channel::Kind::memory, "MEM"}, {Channel::Kind::vfo_a, "VFOA"}, {Channel::Kind::vfo_b, "VFOB"}};
  for (const VfoName& v : kNames) {
    if (v.kind == station.radio.reading.channel.kind) return v.name;
  }
  return station.radio.vfo_letter == 'B' ? "VFOB" : "VFOA";
}

std::string vfo_list(Station& station) {
  return station.radio.single_vfo_receiver ? "VFOA MEM currVFO \n" : "VFOA VFOB MEM currVFO \n";
}

// The one the reading names, else the last one selected.
int current_channel(Station& station) {
  const Channel& c = station.radio.reading.channel;
  if (c.kind == Channel::Kind::memory) return c.memory;
  return nibbles_value(station.radio.memory_channel);
}

// A frequency of 0 Hz is none: the radio did not say one, or its digits
// were not decimal ones.
bool reading_has_frequency(Station& station) { return station.radio.reading.frequency.hz() > 0; }

Reply get_freq(Station& station, const Request&) { return get_freq_as(station, "Frequency"); }
Reply get_mode(Station& station, const Request&) { return get_mode_as(station, "Mode", "Passband"); }
// With split off the transmitter uses the receive frequency and mode.
Reply get_split_freq(Station& station, const Request&) { return get_freq_as(station, "TX Frequency"); }
Reply get_split_mode(Station& station, const Request&) { return get_mode_as(station, "TX Mode", "TX Passband"); }
Reply get_split_vfo(Station& station, const Request&) {
  return {kOk, {{"Split", "0"}, {"TX VFO", current_vfo(station)}}};
}
Reply get_vfo(Station& station, const Request&) { return {kOk, {{"VFO", current_vfo(station)}}}; }
Reply get_mem(Station& station, const Request&) {
  return {kOk, {{"Memory#", std::to_string(current_channel(station))}}};
}

// What the display shows is the VFO in use: a client that asks about
// another is told what there is.
Reply get_vfo_info(Station& station, const Request&) {
  Shown s = shown(station);
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  return {kOk,
          {{"Freq", std::to_string(s.hz)},
           {"Mode", s.mode->name},
           {"Width", std::to_string(s.mode->passband_hz)},
           {"Split", "0"},
           {"SatMode", "0"}}};
}

Reply get_rig_info(Station& station, const Request&) {
  Shown s = shown(station);
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  char block[256];
  std::snprintf(block, sizeof block,
                "VFO=Main Freq=%lld Mode=%s Width=%d RX=1 TX=1\nSplit=0 SatMode=0\nRig=%s\nApp=Tovril\nVersion=%s\n",
                s.hz, s.mode->name, s.mode->passband_hz, model_name(station), TOVRIL_VERSION);
  char crc[32];
  std::snprintf(crc, sizeof crc, "CRC=0x%08x\n\n", static_cast<unsigned>(crc32(block)));
  return {kOk, {}, {}, std::string(block) + crc};
}

}  // namespace control
