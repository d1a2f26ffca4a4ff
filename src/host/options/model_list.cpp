/*
 * Formats a catalogue entry as a fixed-width row and prints such rows under a heading; the
 * heading's spacing must match the widths in model_line.
 */
#include "host/options/model_list.h"

#include "pc/uart.h"
#include "state/catalogue.h"
#include "state/family_table.h"

namespace host {

namespace {

constexpr const char* kHeading = "Model     Family     CI-V  Line            Frequencies";

}  // namespace

std::string model_line(const RadioModel& model) {
  const FamilyTraits& family = family_traits(model.code);
  pc::LineFormat line = pc::line_format(model.baud_divisor, static_cast<uint8_t>(model.serial_options >> 8));
  char address[8] = "-";
  // A family without a bus address keeps the dash; the others show the low byte of the model code.
  if (family.bus_address) std::snprintf(address, sizeof address, "%02Xh", model.code & 0xFF);
  // The highest frequency as the command language writes it: MHz.kHz.Hz,
  // the Hz field in tens.
  uint32_t hz = model_highest_hz(model);
  char range[32];
  // 29999990 Hz prints as 29.999.99; a last digit of Hz would be cut off, not rounded.
  std::snprintf(range, sizeof range, "up to %u.%03u.%02u MHz", hz / 1000000, hz / 1000 % 1000, hz % 1000 / 10);
  char line_text[32];
  std::snprintf(line_text, sizeof line_text, "%u bit/s %d%c%d", line.bit_rate, line.data_bits, line.parity,
                line.stop_bits);
  char text[128];
  std::snprintf(text, sizeof text, "%-9s %-10s %-5s %-15s %s", model.name, family.name, address, line_text, range);
  return text;
}

int print_model_list(std::FILE* out) {
  std::fprintf(out, "%s\n", kHeading);
  for (const RadioModel& m : radio_models) std::fprintf(out, "%s\n", model_line(m).c_str());
  return 0;
}

}  // namespace host
