/*
 * Holds the radio models as a table and finds the row in use, by name or by radio code. Constexpr
 * helpers build each row from its family's line settings and a few trait bits. Choosing a model
 * takes two separate steps: find_radio_model records the name and flags and returns the code,
 * while set_line_settings writes the code, divisor and option word into the station's settings,
 * with the owner's override applied last.
 */
#include "state/catalogue.h"

#include <strings.h>

#include "state/radio_state.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

enum Trait : unsigned {
  kPlain = 0,
  kFourByte = 1,
  kSingleVfo = 2,
  kMemoryToVfo = 4,
  kStatusReply = 8,
};

// A model of the family with this bus address or variant; its line
// settings are the family's.
constexpr RadioModel row(const char* name, Family family, uint8_t low_byte, unsigned traits, uint16_t channels = 0) {
  const FamilyTraits& line = family_traits(family);
  return RadioModel{name,
                    static_cast<uint16_t>(static_cast<unsigned>(family) << 8 | low_byte),
                    line.baud_divisor,
                    line.serial_options,
                    (traits & kFourByte) != 0,
                    (traits & kSingleVfo) != 0,
                    (traits & kMemoryToVfo) != 0,
                    (traits & kStatusReply) != 0,
                    channels};
}
constexpr RadioModel civ(const char* name, uint8_t address, unsigned traits = kPlain) {
  return row(name, Family::civ, address, traits);
}
// These models share the code 0x0100, so only the name tells them apart. Channels 0 to 99 give a
// count of 100.
constexpr RadioModel kenwood(const char* name) {
  return row(name, Family::kenwood, 0, kPlain, memory_channel_count(Family::kenwood));
}
constexpr RadioModel yaesu(const char* name, uint8_t variant) { return row(name, Family::yaesu, variant, kPlain); }
constexpr RadioModel tentec(const char* name, uint8_t variant, unsigned traits) {
  return row(name, Family::tentec, variant, traits);
}

}  // namespace

// Order matters where codes repeat: FT-747 and SB-1400 are both 0x0203, and a lookup by code
// returns the earlier FT-747. A list shorter than kRadioModelCount would leave rows with a null
// name, which strcasecmp must not be given.
const RadioModel radio_models[kRadioModelCount] = {
    civ("IC-271", 0x20),
    civ("IC-275", 0x10),
    civ("IC-375", 0x12),
    civ("IC-471", 0x22),
    civ("IC-475", 0x14),
    civ("IC-575", 0x16),
    civ("IC-725", 0x28),
    civ("IC-726", 0x30),
    civ("IC-735", 0x04, kFourByte),
    civ("IC-751", 0x1C),
    civ("IC-761", 0x1E),
    civ("IC-765", 0x2C),
    civ("IC-781", 0x26),
    civ("IC-970", 0x2E),
    civ("IC-1271", 0x24),
    civ("IC-1275", 0x18),
    civ("IC-R71", 0x1A, kSingleVfo),
    civ("IC-R72", 0x32, kSingleVfo),
    civ("IC-R7000", 0x08, kSingleVfo),
    civ("IC-R7100", 0x34),
    civ("IC-R9000", 0x2A, kSingleVfo),
    kenwood("TS-140"),
    kenwood("TS-440"),
    kenwood("TS-450"),
    kenwood("TS-680"),
    kenwood("TS-690"),
    kenwood("TS-711"),
    kenwood("TS-721"),
    kenwood("TS-811"),
    kenwood("TS-850"),
    kenwood("TS-940"),
    kenwood("TS-950"),
    yaesu("FT-747", 3),
    yaesu("FT-757", 4),
    yaesu("FT-990", 5),
    yaesu("FT-1000", 6),
    yaesu("SB-1400", 3),
    civ("Argonaut", 0x64, kFourByte | kMemoryToVfo),
    civ("Delta II", 0x66, kFourByte | kMemoryToVfo),
    tentec("Paragon", 2, kStatusReply),
};

const RadioModel* find_model_by_code(uint16_t radio_code) {
  for (const RadioModel& m : radio_models) {
    if (m.code == radio_code) return &m;
  }
  return nullptr;
}

LineOverride& line_override(Station& station) { return station.part<LineOverride>(); }

const RadioModel* current_model(Station& station) {
  const SettingsRecord& settings = station.settings;
  const RadioModel* named = find_model_named(settings.radio_name);
  // The name goes first because a code can fit several models or carry an owner's address. IC-735
  // with code 0x0050 still gives the IC-735 row, though no row has that code; a Kenwood name with
  // 0x0020 is passed over for IC-271.
  if (named != nullptr &&
      (named->code == settings.radio_code ||
       (radio_family(named->code) == radio_family(settings.radio_code) && family_traits(named->code).bus_address))) {
    return named;
  }
  return find_model_by_code(settings.radio_code);
}

uint32_t model_highest_hz(const RadioModel& model) {
  // Four bytes of BCD hold eight digits of hertz.
  return model.four_byte_freq ? kBelow100MHz : family_traits(model.code).highest_hz;
}

void apply_line_override(Station& station) {
  const LineOverride& line = line_override(station);
  SettingsRecord& settings = station.settings;
  if (line.baud_divisor != 0) settings.baud_divisor = line.baud_divisor;
  // Zero counts as an address, so -1 marks none. Only the low byte is replaced: address 0x50 turns
  // 0x0004 into 0x0050.
  if (line.bus_address >= 0 && family_traits(settings.radio_code).bus_address) {
    settings.radio_code = static_cast<uint16_t>((settings.radio_code & 0xFF00) | line.bus_address);
  }
}

void set_line_settings(Station& station, const RadioModel& model, bool keep_line) {
  SettingsRecord& settings = station.settings;
  // Compared before radio_code is overwritten below: the line of another family's radio is never
  // carried over to the new model.
  keep_line = keep_line && radio_family(settings.radio_code) == radio_family(model.code);
  uint16_t low_byte =
      keep_line && family_traits(model.code).bus_address ? settings.radio_code & 0xFF : model.code & 0xFF;
  settings.radio_code = static_cast<uint16_t>((model.code & 0xFF00) | low_byte);
  if (!keep_line) settings.baud_divisor = model.baud_divisor;
  settings.serial_options = model.serial_options;
  // Comes last because the family in the new radio_code decides whether an address override
  // applies.
  apply_line_override(station);
}

const RadioModel* find_model_named(const char* name) {
  for (const RadioModel& m : radio_models) {
    if (strcasecmp(name, m.name) == 0) return &m;
  }
  return nullptr;
}

int find_radio_model(Station& station, const char* name) {
  const RadioModel* m = find_model_named(name);
  // An unknown name returns before any flag or setting is changed.
  if (m == nullptr) return -1;
  station.radio.four_byte_freq = m->four_byte_freq ? 1 : 0;
  station.radio.single_vfo_receiver = m->single_vfo_receiver ? 1 : 0;
  set_text(station.settings.radio_name, m->name);
  return m->code;
}
