#include "host/options/model_list.h"

#include "pc/uart.h"
#include "state/catalogue.h"
#include "state/family_table.h"

namespace host {

std::string model_line(const RadioModel& model) {
  uint16_t radio_code = model.code;
  const FamilyTraits& family = family_traits(radio_code);
  pc::LineFormat line = pc::line_format(model.baud_divisor, static_cast<uint8_t>(model.serial_options >> 8));
  char low[16] = "";
  if (family.low_byte != nullptr) {
    std::snprintf(low, sizeof low, family.low_byte, radio_code & 0xFF);
  }
  char text[96];
  std::snprintf(text, sizeof text, "%-9s %-10s code %04Xh  %-12s %u bit/s %d%c%d", model.name, family.name, radio_code,
                low, line.bit_rate, line.data_bits, line.parity, line.stop_bits);
  return text;
}

int print_model_list(std::FILE* out) {
  for (const RadioModel& m : radio_models) std::fprintf(out, "%s\n", model_line(m).c_str());
  return 0;
}

}  // namespace host
