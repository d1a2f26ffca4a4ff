// A serial line end for tests: records what the UART sends, with the time
// each character left the transmitter, and the format and lines it was told.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "pc/serial_line.h"

namespace testing_support {

class Wire final : public pc::SerialBackend {
 public:
  struct Sent {
    uint8_t byte;
    uint64_t at_us;
  };
  void transmit(uint8_t byte) override { sent.push_back({byte, pc::machine().now_us()}); }
  void set_format(const pc::LineFormat& f) override {
    format = f;
    ++formats_told;
  }
  void set_lines(bool d, bool r) override {
    dtr = d;
    rts = r;
  }
  uint8_t modem_lines() const override { return lines; }
  // Sends bytes to the program, one character time apart from now.
  void answer(const std::vector<uint8_t>& bytes) {
    uint64_t t = pc::machine().now_us();
    for (uint8_t b : bytes) {
      t += format.char_time_us();
      pc::machine().schedule_at(t, [this, b] {
        if (receiver() != nullptr) receiver()->receive(b);
      });
    }
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> v;
    for (const Sent& s : sent) v.push_back(s.byte);
    return v;
  }

  std::vector<Sent> sent;
  pc::LineFormat format{};
  int formats_told = 0;
  bool dtr = false, rts = false;
  // The far end's CTS, DSR, RI and DCD as the UART reads them.
  uint8_t lines = pc::kLineCts | pc::kLineDsr | pc::kLineDcd;
};

}  // namespace testing_support
