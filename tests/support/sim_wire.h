// Talking to a simulated radio directly on its line, without the UART: the
// test plays the program's side, bytes in and the radio's answer out.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "sim/sim_radio.h"

namespace testing_support {

class RecordingReceiver final : public pc::LineReceiver {
 public:
  void receive(uint8_t byte) override { bytes.push_back(byte); }
  void receive_framing_error() override { ++framing_errors; }
  std::vector<uint8_t> bytes;
  int framing_errors = 0;
};

// A simulated radio of `radio_code` on a line of `format`, timed by `machine`.
struct SimOnWire {
  SimOnWire(pc::Machine& machine, uint16_t radio_code, const pc::LineFormat& format)
      : machine(machine), radio(sim::make_sim_radio(machine, radio_code)) {
    if (radio == nullptr) return;
    radio->set_format(format);
    radio->attach(&answer);
  }
  ~SimOnWire() {
    if (radio != nullptr) radio->attach(nullptr);
  }
  // Sends the bytes, then lets `wait_ms` of station time pass; returns what
  // the radio answered meanwhile.
  std::vector<uint8_t> send(const std::vector<uint8_t>& bytes, int wait_ms = 500) {
    answer.bytes.clear();
    for (uint8_t b : bytes) radio->transmit(b);
    machine.wait_us(static_cast<uint64_t>(wait_ms) * 1000);
    return answer.bytes;
  }
  std::vector<uint8_t> send_text(const std::string& text, int wait_ms = 500) {
    return send(std::vector<uint8_t>(text.begin(), text.end()), wait_ms);
  }

  pc::Machine& machine;
  RecordingReceiver answer;
  std::unique_ptr<sim::SimRadio> radio;
};

inline const pc::LineFormat kLine4800_8N2{4800, 8, 'N', 2};
inline const pc::LineFormat kLine1200_8N1{1200, 8, 'N', 1};

}  // namespace testing_support
