// The CAT port's dialect: what a program on the port sends, through the
// parser, the reads and the sets they give the queue, with simulated
// radios on every port. The first byte chooses the radio's family and
// whether the program closes the port halfway through; the rest is sent
// in pieces of 16 bytes, the sets served pass by pass to the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/cat_dialect.h"
#include "control/control_port.h"
#include "core/startup.h"
#include "fuzz/harness.h"
#include "radio/radio.h"
#include "serial/serial.h"
#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/station.h"

namespace {

// A model of each family the dialect answers for.
constexpr const char* kModels[] = {"IC-271", "TS-440", "FT-757", "FT-990", "IC-R71"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::Session session(600ULL * 1000000ULL);
  Station& station = session.station();
  session.run([&] {
    start_up(station, false);
    // The model chosen, its line as its family has it, its simulated radio.
    const int code = find_radio_model(station, kModels[(flags & 0x7) % std::size(kModels)]);
    if (code >= 0) station.settings.radio_code = static_cast<uint16_t>(code);
    const FamilyTraits& family = family_traits(station.settings.radio_code);
    station.settings.baud_divisor = family.baud_divisor;
    station.settings.serial_options = family.serial_options;
    session.attach_simulated_radios();
    station.radio.port = serial_open(station, station.settings.port_address, station.settings.port_irq,
                                     station.settings.baud_divisor, station.settings.serial_options, 2048);
    control::CatDialect cat(station);
    cat.far_end_back();
    constexpr size_t kPiece = 16;
    for (size_t at = 0; at < input.size(); at += kPiece) {
      if ((flags & 0x8) && at >= input.size() / 2 && at < input.size() / 2 + kPiece) cat.far_end_gone();
      cat.receive(input.substr(at, kPiece));
      poll_radio_status(station);
      control::serve_control_port(station);
      cat.serve();
      cat.sent(cat.output().size());
    }
    for (int pass = 0; pass < 64; ++pass) {
      poll_radio_status(station);
      control::serve_control_port(station);
      cat.serve();
      cat.sent(cat.output().size());
    }
  });
  return 0;
}
