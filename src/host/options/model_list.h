// --list-models: the catalogue, one model a line in catalogue order, with
// its family, bus address or variant, and serial line settings.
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
