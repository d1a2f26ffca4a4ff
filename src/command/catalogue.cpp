/*
 * Holds the model table and looks a model up by name, setting the flags in radio_state that depend
 * on the name rather than on the code.
 */
#include "command/catalogue.h"

#include <strings.h>

#include "command/radio_state.h"
#include "core/settings.h"

// Codes are not unique: FT-747 and SB-1400 share 0x0203, so a code alone does not identify a
// model. The count must match the entries, since a missing one would leave a null name for the
// lookup to compare.
const RadioModel radio_models[kRadioModelCount] = {
    {"IC-271", 0x0020},  {"IC-275", 0x0010},   {"IC-375", 0x0012},  {"IC-471", 0x0022},
    {"IC-475", 0x0014},  {"IC-575", 0x0016},   {"IC-725", 0x0028},  {"IC-726", 0x0030},
    {"IC-735", 0x0004},  {"IC-751", 0x001C},   {"IC-761", 0x001E},  {"IC-765", 0x002C},
    {"IC-781", 0x0026},  {"IC-970", 0x002E},   {"IC-1271", 0x0024}, {"IC-1275", 0x0018},
    {"IC-R71", 0x001A},  {"IC-R72", 0x0032},   {"IC-R7000", 0x0008}, {"IC-R7100", 0x0034},
    {"IC-R9000", 0x002A}, {"TS-140", 0x0100},  {"TS-440", 0x0100},  {"TS-450", 0x0100},
    {"TS-680", 0x0100},  {"TS-690", 0x0100},   {"TS-711", 0x0100},  {"TS-721", 0x0100},
    {"TS-811", 0x0100},  {"TS-850", 0x0100},   {"TS-940", 0x0100},  {"TS-950", 0x0100},
    {"FT-747", 0x0203},  {"FT-757", 0x0204},   {"FT-990", 0x0205},  {"FT-1000", 0x0206},
    {"SB-1400", 0x0203}, {"Argonaut", 0x0064}, {"Delta II", 0x0066}, {"Paragon", 0x0302},
};

namespace {

// Models whose CI-V frequency field is four bytes instead of five.
const char* const kFourByteModels[] = {"IC-735", "Argonaut", "Delta II"};

bool starts_with_nocase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, __builtin_strlen(prefix)) == 0;
}

}  // namespace

// The whole name must match, letter case aside; an unknown name leaves flags and settings as they
// were.
int find_radio_model(const char* name) {
  for (const RadioModel& m : radio_models) {
    if (strcasecmp(name, m.name) != 0) continue;
    radio_state.four_byte_freq = 0;
    for (const char* four : kFourByteModels) {
      if (strcasecmp(name, four) == 0) radio_state.four_byte_freq = 1;
    }
    // IC-R71 gives 1, being shorter than the excluded prefix IC-R7100, which gives 0.
    radio_state.single_vfo_receiver =
        starts_with_nocase(name, "IC-R") && !starts_with_nocase(name, "IC-R7100") ? 1 : 0;
    set_text(settings.radio_name, m.name);
    return m.code;
  }
  return -1;
}
