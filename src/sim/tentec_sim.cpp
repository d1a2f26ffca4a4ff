// A simulated Ten-Tec Paragon at 1200 bit/s 8N1, no echo: one-character
// commands, frequency runs of digit values ending in '@', ':' and two digits
// to recall a memory, 'F' to toggle the VFO, 'K' and '=' to start and stop
// the scan, and the 30-byte answer to '\'.
#include <vector>

#include "sim/sim_radio.h"

namespace sim {

namespace {

constexpr pc::LineFormat kLine{1200, 8, 'N', 1};
constexpr uint64_t kAnswerDelayUs = 10000;
constexpr int kStatusLength = 30;

// By sim::Mode: the mode characters and the status mode flags.
constexpr char kModeChars[] = {'M', 'L', 'P', 'N', 'O'};  // AM FM CW LSB USB
constexpr uint8_t kModeFlags[] = {0x10, 0x20, 0x02, 0x08, 0x04};

bool is_digit_value(uint8_t b) { return b <= 9; }

class ParagonSim final : public SimRadio {
 public:
  using SimRadio::SimRadio;

 protected:
  void hear(uint8_t byte) override {
    if (format() != kLine) return;
    if (!run_.empty()) {
      if (continue_run(byte)) return;
      run_.clear();  // an unfinished run is dropped; the byte stands alone
    }
    if (is_digit_value(byte) || byte == ':') {
      run_.push_back(byte);
      return;
    }
    command(byte);
  }

 private:
  // Frequency: d d '.' d d d d d '@'. Memory: ':' d d.
  bool continue_run(uint8_t byte) {
    bool memory = run_[0] == ':';
    size_t at = run_.size();
    if (memory) {
      if (!is_digit_value(byte)) return false;
      run_.push_back(byte);
      if (run_.size() == 3) {
        select_channel(run_[1] * 10 + run_[2]);
        run_.clear();
      }
      return true;
    }
    bool expected = at == 2 ? byte == '.' : at == 8 ? byte == '@' : is_digit_value(byte);
    if (!expected) return false;
    run_.push_back(byte);
    if (at == 8) {
      uint64_t tens_of_hz = 0;
      for (size_t i = 0; i < 8; ++i) {
        if (i != 2) tens_of_hz = tens_of_hz * 10 + run_[i];
      }
      set_frequency_hz(tens_of_hz * 10);
      run_.clear();
    }
    return true;
  }

  void command(uint8_t byte) {
    for (int m = 0; m < 5; ++m) {
      if (kModeChars[m] == byte) {
        set_mode(static_cast<Mode>(m));
        return;
      }
    }
    switch (byte) {
      case 'F':
        // From memory the toggle returns to the VFO last in use.
        select_vfo(memory_mode() ? vfo() : 1 - vfo());
        break;
      case 'K': start_scan(); break;
      case '=': stop_scan(); break;
      case '\\': reply(status(), kAnswerDelayUs); break;
      default: break;
    }
  }

  std::vector<uint8_t> status() const {
    std::vector<uint8_t> b(kStatusLength, 0);
    uint64_t tens_of_hz = frequency_hz() / 10;
    for (int i = 6; i >= 0; --i, tens_of_hz /= 10) b[i] = static_cast<uint8_t>(tens_of_hz % 10);
    b[7] = kModeFlags[static_cast<int>(mode())];
    b[9] = memory_mode() ? 0x10 : vfo() == 0 ? 0x08 : 0x04;
    b[11] = static_cast<uint8_t>((channel() / 10 % 10) << 4 | (channel() % 10));
    return b;
  }

  std::vector<uint8_t> run_;
};

constexpr uint8_t kParagon = 2;

}  // namespace

std::unique_ptr<SimRadio> make_tentec_sim(pc::Machine& machine, uint8_t variant) {
  if (variant != kParagon) return nullptr;
  return std::make_unique<ParagonSim>(machine);
}

}  // namespace sim
