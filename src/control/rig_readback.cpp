// Reading back what the status poll shows: the frequency, mode, VFO and
// channel texts of the display as the protocol's answers.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/rig_rows.h"
#include "state/radio_state.h"

namespace control {

namespace {

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Channel digits held as nibbles, as a decimal number.
int nibbles_value(uint16_t nibbles) {
  int value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((nibbles >> shift) & 0xF) % 10;
  return value;
}

// The frequency the language last sent, from its digit words.
long long last_set_hz() {
  return nibbles_value(radio_state.freq_mhz) * 1000000LL + nibbles_value(radio_state.freq_khz) * 1000LL +
         nibbles_value(radio_state.freq_hz) * 10LL;
}

// What the last status poll shows, or nothing when it shows no frequency or
// mode (a radio that did not answer).
struct Shown {
  long long hz = -1;
  const ModeText* mode = nullptr;
};

Shown shown() { return {shown_hz(), mode_of_text(radio_state.mode_text)}; }

Reply get_freq_as(const char* label) {
  Shown s = shown();
  if (s.hz < 0) return {kTimeout, {}};
  return {kOk, {{label, std::to_string(s.hz)}}};
}

Reply get_mode_as(const char* mode_label, const char* passband_label) {
  Shown s = shown();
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

// The VFO as the channel text (and the VFO letter) tell it.
const char* current_vfo() {
  const char* c = radio_state.channel_text;
  if (starts_with(c, "MEMO")) return "MEM";
  if (std::strstr(c, "VFO-B") != nullptr) return "VFOB";
  if (std::strstr(c, "VFO-A") != nullptr) return "VFOA";
  return radio_state.vfo_letter == 'B' ? "VFOB" : "VFOA";
}

std::string vfo_list() { return radio_state.single_vfo_receiver ? "VFOA MEM currVFO \n" : "VFOA VFOB MEM currVFO \n"; }

// The one the channel text shows, else the last one selected.
int current_channel() {
  const char* c = radio_state.channel_text;
  if (starts_with(c, "MEMO")) {
    int value = 0;
    bool any = false;
    for (const char* p = c + 4; *p != '\0'; ++p) {
      if (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        any = true;
      } else if (any) {
        break;
      }
    }
    if (any) return value;
  }
  return nibbles_value(radio_state.memory_channel);
}

// From 100 MHz on the display has room for one digit after the kHz: the
// hundreds of hertz, or the tens when the hundreds are 0. When that digit
// and the kHz agree with the frequency last set, the radio is on it, to the
// step.
long long shown_hz() {
  const char* text = radio_state.freq_text;
  long long hz = frequency_of_text(text);
  const char* last_point = std::strrchr(text, '.');
  if (hz < 0 || last_point == nullptr || !std::isdigit(static_cast<unsigned char>(last_point[1])) ||
      std::isdigit(static_cast<unsigned char>(last_point[2]))) {
    return hz;
  }
  const long long set = last_set_hz();
  const int digit = last_point[1] - '0';
  const int hundreds = static_cast<int>(set / 100 % 10), tens = static_cast<int>(set / 10 % 10);
  if (hz / 1000 == set / 1000 && (digit == hundreds || (hundreds == 0 && digit == tens))) return set;
  return hz;
}

long long frequency_of_text(const char* text) {
  // MHz (one to three digits, a leading blank or zero), '.', three kHz
  // digits, '.', then one digit of hundreds of hertz from 100 MHz on, else
  // two digits of hundreds and tens.
  const char* p = text;
  while (*p == ' ') ++p;
  long long mhz = 0, khz = 0, hz = 0;
  int n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++n) mhz = mhz * 10 + (*p - '0');
  if (n == 0 || n > 3 || *p++ != '.') return -1;
  for (n = 0; n < 3; ++n, ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    khz = khz * 10 + (*p - '0');
  }
  if (*p++ != '.') return -1;
  int hz_digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++hz_digits) hz = hz * 10 + (*p - '0');
  if (*p != '\0' && *p != ' ') return -1;
  if (hz_digits == 1) {
    hz *= 100;
  } else if (hz_digits == 2) {
    hz *= 10;
  } else {
    return -1;
  }
  long long total = mhz * 1000000 + khz * 1000 + hz;
  return total > 0 ? total : -1;
}

Reply get_freq(const Request&) { return get_freq_as("Frequency"); }
Reply get_mode(const Request&) { return get_mode_as("Mode", "Passband"); }
// With split off the transmitter uses the receive frequency and mode.
Reply get_split_freq(const Request&) { return get_freq_as("TX Frequency"); }
Reply get_split_mode(const Request&) { return get_mode_as("TX Mode", "TX Passband"); }
Reply get_split_vfo(const Request&) { return {kOk, {{"Split", "0"}, {"TX VFO", current_vfo()}}}; }
Reply get_vfo(const Request&) { return {kOk, {{"VFO", current_vfo()}}}; }
Reply get_mem(const Request&) { return {kOk, {{"Memory#", std::to_string(current_channel())}}}; }

// What the display shows is the VFO in use: a client that asks about
// another is told what there is.
Reply get_vfo_info(const Request&) {
  Shown s = shown();
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  return {kOk,
          {{"Freq", std::to_string(s.hz)},
           {"Mode", s.mode->name},
           {"Width", std::to_string(s.mode->passband_hz)},
           {"Split", "0"},
           {"SatMode", "0"}}};
}

Reply get_rig_info(const Request&) {
  Shown s = shown();
  if (s.hz < 0 || s.mode == nullptr) return {kTimeout, {}};
  char block[256];
  std::snprintf(block, sizeof block,
                "VFO=Main Freq=%lld Mode=%s Width=%d RX=1 TX=1\nSplit=0 SatMode=0\nRig=%s\nApp=Tovril\nVersion=%s\n",
                s.hz, s.mode->name, s.mode->passband_hz, model_name(), TOVRIL_VERSION);
  char crc[32];
  std::snprintf(crc, sizeof crc, "CRC=0x%08x\n\n", static_cast<unsigned>(crc32(block)));
  return {kOk, {}, {}, std::string(block) + crc};
}

}  // namespace control
