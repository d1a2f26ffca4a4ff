// The protocol's modes: their names, the command language's, the passbands,
// and how the modes the status poll reads are answered.
#include <strings.h>

#include <cstring>

#include "control/rig_rows.h"

namespace control {

namespace {

// Hamlib's mode bits, for the state dump.
constexpr unsigned kModeAm = 0x1, kModeCw = 0x2, kModeUsb = 0x4, kModeLsb = 0x8, kModeFm = 0x20;

// clang-format off
const ModeName kModes[] = {
    {"AM", kModeAm, 6000, Mode::am}, {"CW", kModeCw, 500, Mode::cw}, {"USB", kModeUsb, 2400, Mode::usb},
    {"LSB", kModeLsb, 2400, Mode::lsb}, {"FM", kModeFm, 15000, Mode::fm},
};
// clang-format on

// The data and reverse modes that clients set, and the base mode that these
// radios have for each: a data mode is the same sideband with the audio
// coming from the sound card, CW reverse the same CW on the other sideband.
struct ModeAlias {
  const char* name;
  const char* base;
};
const ModeAlias kModeAliases[] = {{"PKTUSB", "USB"}, {"PKTLSB", "LSB"}, {"PKTFM", "FM"}, {"CWR", "CW"}};

// clang-format off
const ModeRead kModesRead[] = {
    {ReportedMode::am, false, "AM", 6000},     {ReportedMode::am, true, "AM", 2400},
    {ReportedMode::fm, false, "FM", 15000},    {ReportedMode::fm, true, "FM", 6000},
    {ReportedMode::cw, false, "CW", 500},      {ReportedMode::cw, true, "CW", 250},
    {ReportedMode::lsb, false, "LSB", 2400},   {ReportedMode::lsb, true, "LSB", 1800},
    {ReportedMode::usb, false, "USB", 2400},   {ReportedMode::usb, true, "USB", 1800},
    {ReportedMode::ssb, false, "USB", 2400},   {ReportedMode::fsk, false, "RTTY", 500},
    {ReportedMode::rtty, false, "RTTY", 500},  {ReportedMode::packet, false, "PKTUSB", 2400},
};
// clang-format on

bool same_name(std::string_view name, const char* known) {
  return name.size() == std::strlen(known) && strncasecmp(name.data(), known, name.size()) == 0;
}

}  // namespace

std::span<const ModeName> mode_names() { return kModes; }

const ModeName* find_mode_name(std::string_view name) {
  for (const ModeAlias& a : kModeAliases) {
    if (same_name(name, a.name)) name = a.base;
  }
  for (const ModeName& m : kModes) {
    if (same_name(name, m.name)) return &m;
  }
  return nullptr;
}

std::string mode_list() {
  std::string list;
  for (const ModeName& m : kModes) list += std::string(m.name) + " ";
  return list + "\n";
}

unsigned mode_bits() {
  unsigned modes = 0;
  for (const ModeName& m : kModes) modes |= m.bit;
  return modes;
}

const ModeRead* mode_read(ReportedMode mode, bool narrow) {
  for (const ModeRead& m : kModesRead) {
    if (m.mode == mode && m.narrow == narrow) return &m;
  }
  return nullptr;
}

}  // namespace control
