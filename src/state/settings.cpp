#include "state/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "state/family_table.h"
#include "pc/bios.h"
#include "state/station.h"

namespace {

// The file layout: offset and size of every field, in file order.
enum class Kind { text, bytes, word };
struct Field {
  int offset;
  int size;
  Kind kind;
  void* (*at)(SettingsRecord&);
};

#define FIELD(off, size, kind, member)                                    \
  Field {                                                                 \
    off, size, kind, [](SettingsRecord& s) -> void* { return &s.member; } \
  }
const Field kLayout[] = {
    FIELD(0, 7, Kind::text, callsign),        FIELD(7, 7, Kind::bytes, reserved),
    FIELD(14, 5, Kind::text, port_name),      FIELD(19, 9, Kind::text, radio_name),
    FIELD(28, 4, Kind::text, zone_name),      FIELD(32, 2, Kind::word, hour_offset),
    FIELD(34, 2, Kind::word, radio_code),     FIELD(36, 2, Kind::word, port_address),
    FIELD(38, 2, Kind::word, port_irq),       FIELD(40, 2, Kind::word, baud_divisor),
    FIELD(42, 2, Kind::word, serial_options), FIELD(44, 2, Kind::word, freq_color),
    FIELD(46, 2, Kind::word, text_color),     FIELD(48, 2, Kind::word, hilite_color),
    FIELD(50, 2, Kind::word, border_color),   FIELD(52, 2, Kind::word, com_address[0]),
    FIELD(54, 2, Kind::word, com_address[1]), FIELD(56, 2, Kind::word, com_address[2]),
    FIELD(58, 2, Kind::word, com_address[3]), FIELD(60, 2, Kind::word, com_irq[0]),
    FIELD(62, 2, Kind::word, com_irq[1]),     FIELD(64, 2, Kind::word, com_irq[2]),
    FIELD(66, 2, Kind::word, com_irq[3]),     FIELD(68, 2, Kind::word, id_timer),
    FIELD(70, 2, Kind::word, wwv_report),     FIELD(72, 2, Kind::word, morse_feedback),
};
#undef FIELD

}  // namespace

SettingsRecord builtin_settings() {
  SettingsRecord s{};
  std::strcpy(s.port_name, "COM1");
  std::strcpy(s.radio_name, "IC-271");
  std::strcpy(s.zone_name, "PST");
  s.hour_offset = 0;
  s.radio_code = 0x0020;
  s.port_address = 0x03F8;
  s.port_irq = 4;
  s.baud_divisor = family_traits(s.radio_code).baud_divisor;
  s.serial_options = family_traits(s.radio_code).serial_options;
  s.freq_color = 0x07;
  s.text_color = 0x07;
  s.hilite_color = 0x70;
  s.border_color = 0x07;
  const uint16_t addresses[4] = {0x03F8, 0x02F8, 0x03E8, 0x02E8};
  const uint16_t irqs[4] = {4, 3, 2, 5};
  for (int i = 0; i < 4; ++i) {
    s.com_address[i] = addresses[i];
    s.com_irq[i] = irqs[i];
  }
  return s;
}

SettingsImage settings_to_image(const SettingsRecord& record) {
  SettingsRecord s = record;
  SettingsImage image{};
  for (const Field& f : kLayout) {
    const uint8_t* src = static_cast<const uint8_t*>(f.at(s));
    if (f.kind == Kind::word) {
      uint16_t v;
      std::memcpy(&v, src, 2);
      image[f.offset] = static_cast<uint8_t>(v & 0xFF);
      image[f.offset + 1] = static_cast<uint8_t>(v >> 8);
    } else {
      std::memcpy(&image[f.offset], src, f.size);
    }
  }
  return image;
}

void settings_overlay(SettingsRecord& s, const uint8_t* bytes, int length) {
  for (const Field& f : kLayout) {
    uint8_t* dst = static_cast<uint8_t*>(f.at(s));
    for (int i = 0; i < f.size && f.offset + i < length; ++i) {
      if (f.kind == Kind::word) {
        uint16_t v;
        std::memcpy(&v, dst, 2);
        v = i == 0 ? static_cast<uint16_t>((v & 0xFF00) | bytes[f.offset])
                   : static_cast<uint16_t>((v & 0x00FF) | (bytes[f.offset + 1] << 8));
        std::memcpy(dst, &v, 2);
      } else {
        dst[i] = bytes[f.offset + i];
      }
    }
  }
}

void load_settings(Station& station) {
  pc::Dos& dos = station.machine().dos();
  SettingsRecord& settings = station.settings;
  FILE* f = dos.open_file(kSettingsFileName, "rb");
  if (f == nullptr) {
    // With no file of its own the clock shows the host's local time under
    // the host's name for it (the field holds three letters), not the
    // built-in label; a settings file keeps its own label and offset.
    if (!dos.zone_name().empty()) {
      std::snprintf(settings.zone_name, sizeof settings.zone_name, "%.3s", dos.zone_name().c_str());
      settings.hour_offset = 0;
    }
    if (pc::bios_get_video_mode(station.machine()) != 7) {
      settings.text_color = 0x0F;
      settings.hilite_color = 0x4E;
      settings.freq_color = 0x0A;
      settings.border_color = 0x09;
    }
    return;
  }
  uint8_t bytes[kSettingsFileSize];
  size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  settings_overlay(settings, bytes, static_cast<int>(n));
}

namespace {

// The bytes go to a new file beside the file, which reaches the disk
// before it is renamed over the old one: whenever the program or the
// machine stops, the file is the old record or the new one, whole.
bool save_by_rename(pc::Dos& dos, const char* name, const uint8_t* data, int size) {
  std::string temp_name;
  int handle = dos.create_temp_file(name, temp_name);
  if (handle < 0) return false;
  bool ok = dos.write_file(handle, data, size) == size && dos.commit_file(handle);
  ok = dos.close_file(handle) && ok;
  ok = ok && dos.rename_file(temp_name, name);
  if (!ok) dos.delete_file(temp_name);
  return ok;
}

// Where no new file can take the old one's place, the old one is written
// over from its start, cut off after the record and synced, as an editor
// saves into a shared directory or a file of several names.
bool save_in_place(pc::Dos& dos, const char* name, const uint8_t* data, int size) {
  int handle = dos.open_for_writing(name);
  if (handle < 0) return false;
  bool ok = dos.write_file(handle, data, size) == size && dos.write_file(handle, nullptr, 0) == 0 &&
            dos.commit_file(handle);
  return dos.close_file(handle) && ok;
}

}  // namespace

bool save_file_whole(Station& station, const char* name, const uint8_t* data, int size) {
  pc::Dos& dos = station.machine().dos();
  switch (dos.replace_way(name)) {
    case pc::FileSystem::Replace::by_rename: return save_by_rename(dos, name, data, size);
    case pc::FileSystem::Replace::in_place: return save_in_place(dos, name, data, size);
    case pc::FileSystem::Replace::not_at_all: break;
  }
  return false;
}

bool save_settings(Station& station) {
  SettingsImage image = settings_to_image(station.settings);
  return save_file_whole(station, kSettingsFileName, image.data(), kSettingsFileSize);
}
