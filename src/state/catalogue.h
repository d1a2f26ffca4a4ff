// The radio models the program knows. A radio code holds the protocol
// family in the high byte and the CI-V bus address or model variant in the
// low byte; everything else that sets a model apart is a column of its row.
#pragma once
#include <cstdint>

#include "state/family_table.h"

class Station;

struct RadioModel {
  const char* name;  // at most 8 characters
  uint16_t code;
  uint16_t baud_divisor;     // the family's line speed (its row in family_table)
  uint16_t serial_options;   // the family's option word
  bool four_byte_freq;       // CI-V frequency field of four bytes, not five
  bool single_vfo_receiver;  // a receiver with one VFO: no VFO letter shown
  bool memory_to_vfo;        // CI-V: a recalled channel is copied into the VFO
  bool status_reply;         // Ten-Tec: answers the status request
  uint16_t memory_channels;  // Kenwood: channels 00 to this minus one (the
                             // walk down from a refused channel tries no more)
};

constexpr int kRadioModelCount = 40;
extern const RadioModel radio_models[kRadioModelCount];

// The first catalogue row with this radio code, or nullptr (a settings file
// may hold a code of no known model).
const RadioModel* find_model_by_code(uint16_t radio_code);

// The catalogue row of the station's model in use: the one
// `settings.radio_name` names when it has the radio code (or, in a family
// with bus addresses, the code's family: the address may be the owner's
// own), else the first row with the radio code; nullptr for neither.
const RadioModel* current_model(Station& station);

// The highest frequency the model's frequency field carries.
uint32_t model_highest_hz(const RadioModel& model);

// The line its owner set the radio to, over the catalogue's, for the run
// (--baud, --civ-address): 0 and -1 leave the model's own.
struct LineOverride {
  uint16_t baud_divisor = 0;
  int bus_address = -1;
};
// The station's.
LineOverride& line_override(Station& station);

// Sets the settings' radio code, divisor and option word for the model:
// the catalogue's, or, when `keep_line` (the model was in use already),
// the divisor and bus address as they were; line_override over both.
void set_line_settings(Station& station, const RadioModel& model, bool keep_line);
// line_override over the settings' divisor and radio code.
void apply_line_override(Station& station);

// The catalogue row of this name (letter case aside), or nullptr.
const RadioModel* find_model_named(const char* name);

// The model's radio code, or -1. On success sets the model flags and
// `settings.radio_name` to the catalogue's spelling.
int find_radio_model(Station& station, const char* name);
