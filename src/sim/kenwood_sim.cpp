// A simulated Kenwood transceiver: ASCII commands ending in ';' at 4800
// bit/s 8N2, no echo, "?;" for anything it refuses (an empty memory
// channel among them), and the 38-character "IF;" answer.
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/sim_radio.h"

namespace sim {

namespace {

constexpr pc::LineFormat kLine{4800, 8, 'N', 2};
constexpr uint64_t kAnswerDelayUs = 10000;
constexpr size_t kLongestCommand = 24;  // anything longer is noise

// The mode digits of "MD" and "IF", by sim::Mode.
constexpr char kModeDigits[] = {'5', '4', '3', '1', '2'};  // AM FM CW LSB USB

bool all_digits(const std::string& s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

class KenwoodSim final : public SimRadio {
 public:
  using SimRadio::SimRadio;

 protected:
  void hear(uint8_t byte) override {
    if (format() != kLine) return;  // at another speed the radio hears noise
    if (byte != ';') {
      if (command_.size() < kLongestCommand) command_ += static_cast<char>(byte);
      else overlong_ = true;
      return;
    }
    std::string command = command_;
    bool overlong = overlong_;
    command_.clear();
    overlong_ = false;
    if (overlong || !execute(command)) refuse();
  }

 private:
  struct Handler {
    const char* name;
    bool (KenwoodSim::*run)(const std::string& parameters);
  };
  static const Handler kHandlers[8];

  bool execute(const std::string& command) {
    if (command.size() < 2) return false;
    for (const Handler& h : kHandlers) {
      if (command.compare(0, 2, h.name) == 0) return (this->*h.run)(command.substr(2));
    }
    return false;
  }

  void refuse() { reply({'?', ';'}, kAnswerDelayUs); }

  bool set_vfo_frequency(int vfo, const std::string& p) {
    if (p.size() != 11 || !all_digits(p)) return false;
    // Sets that VFO's frequency whichever VFO or channel is in use.
    int was_vfo = this->vfo();
    bool was_memory = memory_mode();
    select_vfo(vfo);
    set_frequency_hz(std::stoull(p));
    select_vfo(was_vfo);
    if (was_memory) enter_memory_mode();
    return true;
  }
  bool fa(const std::string& p) { return set_vfo_frequency(0, p); }
  bool fb(const std::string& p) { return set_vfo_frequency(1, p); }

  bool md(const std::string& p) {
    if (p.size() != 1) return false;
    for (int m = 0; m < 5; ++m) {
      if (kModeDigits[m] == p[0]) {
        set_mode(static_cast<Mode>(m));
        return true;
      }
    }
    return false;
  }

  bool fn(const std::string& p) {
    if (p == "0" || p == "1") {
      select_vfo(p[0] - '0');
    } else if (p == "2") {
      enter_memory_mode();
    } else {
      return false;
    }
    return true;
  }

  // "MC" with a bank character and two channel digits.
  bool mc(const std::string& p) {
    if (p.size() != 3 || !all_digits(p.substr(1))) return false;
    return select_channel(std::stoi(p.substr(1)));
  }

  bool scan(const std::string& p) {
    if (p == "1") start_scan();
    else if (p == "0") stop_scan();
    else return false;
    return true;
  }

  bool status(const std::string& p) {
    if (!p.empty()) return false;
    char text[64];
    char function = memory_mode() ? '2' : static_cast<char>('0' + vfo());
    // IF, frequency (11), step (5), RIT offset (5), RIT, XIT, bank, channel
    // (2), TX/RX, mode, function, scan, split, tone, tone number (2), shift.
    std::snprintf(text, sizeof text, "IF%011llu00000+0000000%02d0%c%c%c00000;",
                  static_cast<unsigned long long>(frequency_hz() % 100000000000ULL), channel() % 100,
                  kModeDigits[static_cast<int>(mode())], function, scanning() ? '1' : '0');
    reply(std::vector<uint8_t>(text, text + std::strlen(text)), kAnswerDelayUs);
    return true;
  }

  std::string command_;
  bool overlong_ = false;
};

const KenwoodSim::Handler KenwoodSim::kHandlers[8] = {
    {"FA", &KenwoodSim::fa}, {"FB", &KenwoodSim::fb},   {"MD", &KenwoodSim::md},   {"FN", &KenwoodSim::fn},
    {"MC", &KenwoodSim::mc}, {"SC", &KenwoodSim::scan}, {"MS", &KenwoodSim::scan}, {"IF", &KenwoodSim::status},
};

}  // namespace

std::unique_ptr<SimRadio> make_kenwood_sim(pc::Machine& machine) { return std::make_unique<KenwoodSim>(machine); }

}  // namespace sim
