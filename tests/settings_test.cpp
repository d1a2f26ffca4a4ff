/*
 * Drives the settings record through its 74-byte disk image: a record becomes bytes, the bytes go
 * to tovril.cfg, and load_settings lays them over station().settings, where the fields are
 * checked. Because loading overlays the record already in place, what the file doesn't hold keeps
 * its earlier value, so tests that load twice put the record back first wherever that matters.
 * Without a file, the display mode and the host's zone name supply some values instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "state/settings.h"
#include "state/state_reset.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

class SettingsTest : public ProgramTest {};

// Built from the iterator range, so zero bytes inside the image stay in the string and an offset
// in the string is the same offset in the file.
std::string image_text(const SettingsRecord& s) {
  SettingsImage image = settings_to_image(s);
  return std::string(image.begin(), image.end());
}

TEST_F(SettingsTest, BuiltInImageHasTheFileLayout) {
  SettingsImage image = settings_to_image(builtin_settings());
  ASSERT_EQ(image.size(), 74u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[14])), "COM1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[19])), "IC-271");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[28])), "PST");
  const std::pair<int, uint16_t> words[] = {{34, 0x0020}, {36, 0x03F8}, {38, 4}, {40, 96}, {42, 0x0331}, {48, 0x70},
                                            {52, 0x3F8},  {58, 0x2E8},  {60, 4}, {66, 5},  {72, 0}};
  for (auto [offset, value] : words) {
    // Words lie low byte first: bytes F8 03 at offset 36 give 0xF8 | 0x03 << 8 = 0x03F8.
    EXPECT_EQ(image[offset] | image[offset + 1] << 8, value) << "offset " << offset;
  }
}

TEST_F(SettingsTest, SavedFileReadsBackByteForByteReservedBytesIncluded) {
  std::string bytes(74, '\0');
  // 7 is odd and there are fewer than 256 offsets, so no two bytes are alike and a moved or
  // swapped byte would show.
  for (int i = 0; i < 74; ++i) bytes[i] = static_cast<char>(i * 7 + 1);  // no terminators anywhere
  write_file("TOVRIL.CFG", bytes);                                       // found without regard to case
  load_settings(station());
  save_settings(station());
  EXPECT_EQ(read_file("TOVRIL.CFG"), bytes);
}

TEST_F(SettingsTest, UnterminatedTextStaysInsideItsField) {
  std::string bytes = image_text(builtin_settings());
  std::memset(&bytes[0], 'K', 7);   // callsign with no terminator
  std::memset(&bytes[28], 'Z', 4);  // zone name with no terminator
  write_file("tovril.cfg", bytes);
  load_settings(station());
  // Building the string reads up to a zero, so the record needs room for a terminator beyond the 7
  // bytes the file gives the callsign.
  EXPECT_EQ(std::string(station().settings.callsign), "KKKKKKK");
  EXPECT_EQ(std::string(station().settings.zone_name), "ZZZZ");
}

TEST_F(SettingsTest, ShortFileOverlaysOnlyWhatItHolds) {
  std::string bytes = image_text(builtin_settings());
  bytes[34] = 0x34;  // radio_code 0x0134
  bytes[35] = 0x01;
  // 35 bytes end at offset 34, the low byte 0x34; the high byte stays 0x00 from the built-in
  // 0x0020.
  write_file("tovril.cfg", bytes.substr(0, 35));  // ends inside radio_code
  load_settings(station());
  EXPECT_EQ(station().settings.radio_code, 0x0034);  // the high byte keeps its built-in value
  EXPECT_EQ(station().settings.port_address, 0x03F8);
  write_file("tovril.cfg", bytes.substr(0, 36));
  load_settings(station());
  EXPECT_EQ(station().settings.radio_code, 0x0134);
  EXPECT_EQ(station().settings.text_color, 0x07);  // present file: no colour defaults
}

TEST_F(SettingsTest, ColourDefaultsOnlyWithoutAFileOnAColourDisplay) {
  load_settings(station());
  EXPECT_EQ(station().settings.text_color, 0x0F);
  EXPECT_EQ(station().settings.hilite_color, 0x4E);
  EXPECT_EQ(station().settings.freq_color, 0x0A);
  EXPECT_EQ(station().settings.border_color, 0x09);

  // The first load left 0x0F here; without the reset the next checks could not tell an untouched
  // colour from a stale one.
  station().settings = builtin_settings();
  machine().video().set_mode(7);
  load_settings(station());
  EXPECT_EQ(station().settings.text_color, 0x07);
  EXPECT_EQ(station().settings.hilite_color, 0x70);

  station().settings = builtin_settings();
  machine().video().set_mode(3);
  write_file("tovril.cfg", "");  // an empty file counts as present
  load_settings(station());
  EXPECT_EQ(station().settings.text_color, 0x07);
}

// With no settings file the clock's label is the host's name for its local
// time (at most three letters) with offset 0, the time the clock shows; a
// settings file keeps its own label and offset.
TEST_F(SettingsTest, TheZoneLabelComesFromTheHostWithoutAFile) {
  struct Case {
    const char* what;
    const char* host_zone;
    bool file;
    const char* label;
    int offset;
  };
  const Case cases[] = {
      {"UTC host", "UTC", false, "UTC", 0},           {"three letters", "CET", false, "CET", 0},
      {"longer name cut", "CEST", false, "CES", 0},   {"no name from the host", "", false, "PST", 0},
      {"file keeps its own", "UTC", true, "EST", -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart_program();
    // Removing a file that isn't there returns false without throwing, so rows that never wrote
    // one pass through here too.
    std::filesystem::remove(dir() / "tovril.cfg");
    if (c.file) {
      SettingsRecord s = builtin_settings();
      std::strcpy(s.zone_name, "EST");
      s.hour_offset = -5;
      SettingsImage image = settings_to_image(s);
      write_file("tovril.cfg", std::string(image.begin(), image.end()));
    }
    machine().dos().set_zone_name(c.host_zone);
    load_settings(station());
    EXPECT_STREQ(station().settings.zone_name, c.label);
    EXPECT_EQ(station().settings.hour_offset, c.offset);
  }
}

TEST_F(SettingsTest, LongAndGarbageFilesStartWithoutACrash) {
  std::string garbage;
  for (int i = 0; i < 500; ++i) garbage += static_cast<char>((i * 131) ^ 0xA5);
  write_file("tovril.cfg", garbage);
  type("\x1B");  // the main screen opens; ESC leaves it
  EXPECT_EQ(run_program({"TEXT_COLOR=YELLOW,BLUE"}), 0);
  // A length below the array size means that a terminator lies inside the field, even with garbage
  // loaded.
  EXPECT_LT(std::strlen(station().settings.radio_name), sizeof station().settings.radio_name);
}

}  // namespace
