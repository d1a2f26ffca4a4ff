// The radio models the program knows, with their radio codes: the protocol
// family in the high byte, the CI-V bus address or model variant in the low.
#pragma once
#include <cstdint>

struct RadioModel {
  const char* name;  // at most 8 characters
  uint16_t code;
};

constexpr int kRadioModelCount = 40;
extern const RadioModel radio_models[kRadioModelCount];

// The model's radio code, or -1. On success sets the model flags and
// `settings.radio_name` to the catalogue's spelling.
int find_radio_model(const char* name);
