// Reading back what the status poll read: the frequency, mode, VFO and
// channel of the Reading as the protocol's answers.
#include <strings.h>

#include <cstdint>
#include <cstdio>

#include "control/rig_rows.h"
#include "radio/radio.h"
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

// What the Reading last showed of VFO A and B while each was in use.
struct SeenVfos {
  VfoValues a, b;
};

VfoValues* seen(Station& station, std::string_view vfo) {
  SeenVfos& s = station.part<SeenVfos>();
  if (vfo == "VFOA") return &s.a;
  if (vfo == "VFOB") return &s.b;
  return nullptr;
}

// The VFO names of the protocol (its own spelling first) and which VFO
// each is here: A, B, the memory, the one in use, or split's transmitting
// one (the one in use with split off).
enum class Names { a, b, memory, in_use, transmitting };
struct VfoName {
  const char* name;
  Names names;
};
constexpr VfoName kVfoNames[] = {
    {"VFOA", Names::a},         {"VFOB", Names::b},      {"Main", Names::a},         {"Sub", Names::b},
    {"MainA", Names::a},        {"MainB", Names::b},     {"MEM", Names::memory},     {"currVFO", Names::in_use},
    {"VFO", Names::in_use},     {"RX", Names::in_use},   {"TX", Names::transmitting},
};

const VfoName* find_vfo_name(std::string_view name) {
  for (const VfoName& v : kVfoNames) {
    if (name.size() == std::string_view(v.name).size() && strncasecmp(name.data(), v.name, name.size()) == 0) {
      return &v;
    }
  }
  return nullptr;
}

Reply get_freq_as(Station& station, const char* vfo, const char* label) {
  const VfoValues v = vfo_values(station, vfo);
  if (v.hz < 0) return {std::string_view(vfo) == current_vfo(station) ? kTimeout : kNotAvailable, {}};
  return {kOk, {{label, std::to_string(v.hz)}}};
}

Reply get_mode_as(Station& station, const char* vfo, const char* mode_label, const char* passband_label) {
  const VfoValues v = vfo_values(station, vfo);
  if (v.mode == nullptr) return {std::string_view(vfo) == current_vfo(station) ? kTimeout : kNotAvailable, {}};
  return {kOk, {{mode_label, v.mode->name}, {passband_label, std::to_string(v.mode->passband_hz)}}};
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

VfoValues reading_values(Station& station) {
  const Reading& r = station.radio.reading;
  return {reading_has_frequency(station) ? static_cast<long long>(r.frequency.hz()) : -1, mode_read(r.mode, r.narrow)};
}

const char* named_vfo(Station& station, std::string_view name) {
  const VfoName* v = find_vfo_name(name);
  if (v == nullptr) return nullptr;
  switch (v->names) {
    case Names::a: return "VFOA";
    case Names::b: return "VFOB";
    case Names::memory: return "MEM";
    case Names::in_use: break;
    case Names::transmitting:
      if (split_on(station)) return split_vfo(station);
      break;
  }
  return current_vfo(station);
}

const char* echoed_vfo(std::string_view name) {
  const VfoName* v = find_vfo_name(name);
  return v != nullptr ? v->name : "None";
}

void note_vfo_in_use(Station& station) {
  VfoValues receive;
  if (texts_await_poll(station) || !reading_has_frequency(station) || tuned_for_transmit(station, receive)) return;
  if (VfoValues* s = seen(station, current_vfo(station))) *s = reading_values(station);
}

void note_set_on_vfo_in_use(Station& station, const RigCommand& set) {
  VfoValues receive;
  if (!texts_await_poll(station) || !reading_has_frequency(station) || tuned_for_transmit(station, receive)) return;
  // A VFO chosen since the last poll: the set went to it, the one last
  // selected, while the Reading may still name the VFO before. Of the
  // Reading only the value the set gave is that VFO's.
  const uint16_t letter = station.radio.vfo_letter;
  VfoValues* s = seen(station, letter == 'A' ? "VFOA" : letter == 'B' ? "VFOB" : "");
  if (s == nullptr) return;
  const VfoValues now = reading_values(station);
  if (&set == find_rig_command("set_freq")) s->hz = now.hz;
  if (&set == find_rig_command("set_mode")) s->mode = now.mode;
}

VfoValues vfo_values(Station& station, const char* vfo) {
  VfoValues v;
  if (std::string_view(vfo) == current_vfo(station)) {
    return tuned_for_transmit(station, v) ? v : reading_values(station);
  }
  if (split_values(station, vfo, v)) return v;
  if (VfoValues* s = seen(station, vfo)) return *s;
  return v;
}

Reply get_freq(Station& station, const Asked& a) {
  return get_freq_as(station, named_vfo(station, a.vfo), "Frequency");
}
Reply get_mode(Station& station, const Asked& a) {
  return get_mode_as(station, named_vfo(station, a.vfo), "Mode", "Passband");
}
Reply get_vfo(Station& station, const Asked&) { return {kOk, {{"VFO", current_vfo(station)}}}; }
Reply get_mem(Station& station, const Asked&) {
  return {kOk, {{"Memory#", std::to_string(current_channel(station))}}};
}

// The list ends with a character of its own before the line's end, as the
// protocol's own server writes it: NUL in the plain answer, 0x01 in the
// extended one.
Reply get_vfo_list(Station& station, const Asked& a) {
  std::string list = vfo_list(station);
  list.pop_back();
  const bool extended = a.request.separator != 0;
  return {kOk, {}, {}, (extended ? "VFOs: " : "") + list + static_cast<char>(extended ? 1 : 0) + "\n"};
}

// The VFO asked: the one in use from the Reading, the other from what the
// program knows of it (vfo_values), RPRT -11 where it knows nothing.
Reply get_vfo_info(Station& station, const Asked& a) {
  const char* vfo = named_vfo(station, a.args[0]);
  if (vfo == nullptr) return {kInvalid, {}};
  const VfoValues v = vfo_values(station, vfo);
  if (v.hz < 0 || v.mode == nullptr) return {std::string_view(vfo) == current_vfo(station) ? kTimeout : kNotAvailable, {}};
  return {kOk,
          {{"Freq", std::to_string(v.hz)},
           {"Mode", v.mode->name},
           {"Width", std::to_string(v.mode->passband_hz)},
           {"Split", split_on(station) ? "1" : "0"},
           {"SatMode", "0"}}};
}

Reply get_rig_info(Station& station, const Asked&) {
  const VfoValues s = vfo_values(station, current_vfo(station));
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  char block[256];
  std::snprintf(block, sizeof block,
                "VFO=Main Freq=%lld Mode=%s Width=%d RX=1 TX=1\nSplit=%d SatMode=0\nRig=%s\nApp=Tovril\nVersion=%s\n",
                s.hz, s.mode->name, s.mode->passband_hz, split_on(station) ? 1 : 0, model_name(station),
                TOVRIL_VERSION);
  char crc[32];
  std::snprintf(crc, sizeof crc, "CRC=0x%08x\n\n", static_cast<unsigned>(crc32(block)));
  return {kOk, {}, {}, std::string(block) + crc};
}

}  // namespace control
