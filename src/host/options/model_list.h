// --list-models: a heading, then the catalogue, one model a line in
// catalogue order, with what its owner sets the radio to (family, CI-V
// address, line speed and bits) and the frequencies it can be tuned to.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "state/catalogue.h"

namespace host {

std::string model_line(const RadioModel& model);
// Prints every model; returns the exit status (0).
int print_model_list(std::FILE* out);

}  // namespace host
