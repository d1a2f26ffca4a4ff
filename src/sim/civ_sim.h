// The simulated CI-V radio: every ICOM model of the catalogue by its bus
// address, and the Argonaut and Delta II. It echoes every byte it hears (the
// bus is one wire), answers FB or FA, keeps two VFOs, memory channels (some
// empty) and a mode with its filter byte, and scans.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/sim_radio.h"

namespace sim {

struct CivModel {
  const char* name;
  uint8_t address;
  bool four_byte_freq;  // frequency field of four bytes instead of five
};

// The CI-V models of the catalogue.
extern const CivModel civ_models[23];
// The model at this bus address, or nullptr.
const CivModel* find_civ_model(uint8_t address);

class CivSim final : public SimRadio {
 public:
  CivSim(pc::Machine& machine, uint8_t address, bool four_byte_freq);

  uint8_t address() const { return address_; }
  bool four_byte_freq() const { return four_byte_; }
  // The read-mode reply carries the filter byte after the mode (old radios
  // send the mode alone).
  bool sends_filter_byte = true;
  // The frequencies the radio tunes; it refuses (FA) any other.
  uint64_t lowest_hz = 10000;
  uint64_t highest_hz = 1999999990;
  uint8_t filter = 0x01;

 protected:
  void hear(uint8_t byte) override;

 private:
  void handle(const std::vector<uint8_t>& frame);
  void answer(uint8_t command, const std::vector<uint8_t>& data);
  void acknowledge(bool ok);
  std::vector<uint8_t> frequency_field() const;

  uint8_t address_;
  bool four_byte_;
  std::vector<uint8_t> frame_;
  bool garble_this_frame_ = false;
};

}  // namespace sim
