// The settings record: everything the operator configures, one instance for
// the run, and its file tovril.cfg, a 74-byte image of the record.
#pragma once
#include <array>
#include <cstdint>

class Station;

// Each text field keeps one byte more than the file holds, always zero, so a
// field read from a file without a terminator still ends inside itself. The
// file image is made field by field (see settings.cpp), little-endian.
struct SettingsRecord {
  char callsign[7 + 1];
  uint8_t reserved[7];
  char port_name[5 + 1];
  char radio_name[9 + 1];
  char zone_name[4 + 1];
  int16_t hour_offset;
  uint16_t radio_code;
  uint16_t port_address;
  uint16_t port_irq;
  uint16_t baud_divisor;
  uint16_t serial_options;
  uint16_t freq_color;
  uint16_t text_color;
  uint16_t hilite_color;
  uint16_t border_color;
  uint16_t com_address[4];
  uint16_t com_irq[4];
  uint16_t id_timer;
  uint16_t wwv_report;
  uint16_t morse_feedback;
};

constexpr int kSettingsFileSize = 74;
constexpr const char* kSettingsFileName = "tovril.cfg";

// The built-in values, before anything is read.
SettingsRecord builtin_settings();

using SettingsImage = std::array<uint8_t, kSettingsFileSize>;
SettingsImage settings_to_image(const SettingsRecord& s);
// Overlays the first `length` bytes of an image onto the record.
void settings_overlay(SettingsRecord& s, const uint8_t* bytes, int length);

void load_settings(Station& station);
// Writes the record to tovril.cfg, replacing the old file in one step, or,
// where that cannot be done (a directory that takes no new file, a file of
// several hard links), writing over it in place; only ever onto a regular
// file or the missing target of a link. False when neither way works (the
// old file then stays as it was).
bool save_settings(Station& station);
// Writes `size` bytes as the whole file `name` of the current directory,
// in the same safe ways (the settings file's and the program's other
// small files).
bool save_file_whole(Station& station, const char* name, const uint8_t* data, int size);
