// Simulated Yaesu transceivers: five-byte blocks (four parameters, then the
// opcode) at 4800 bit/s 8N2, no echo, and each variant's status block. The
// variants differ in their mode codes, channel range and status layout.
#include <array>

#include "sim/sim_radio.h"

namespace sim {

namespace {

constexpr pc::LineFormat kLine{4800, 8, 'N', 2};
constexpr uint64_t kAnswerDelayUs = 10000;

enum Opcode : uint8_t {
  kRecallMemory = 0x02,
  kSelectVfo = 0x05,
  kSetFrequency = 0x0A,
  kSetMode = 0x0C,
  kStatus = 0x10
};

uint8_t bcd(uint64_t value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

// Packed BCD (both nibbles 0-9) to its number; -1 when a nibble is not a digit.
int from_bcd(uint8_t b) {
  if ((b >> 4) > 9 || (b & 0x0F) > 9) return -1;
  return (b >> 4) * 10 + (b & 0x0F);
}

class YaesuSim;
using StatusBuilder = std::vector<uint8_t> (*)(const YaesuSim&);

struct Variant {
  uint8_t low_byte;
  std::array<uint8_t, 5> mode_codes;  // the set-mode parameter, by sim::Mode (AM FM CW LSB USB)
  int channels;                       // memory channels 0 .. channels-1
  StatusBuilder status;
};

class YaesuSim final : public SimRadio {
 public:
  YaesuSim(pc::Machine& machine, const Variant& v) : SimRadio(machine), variant_(v) {}

 protected:
  void hear(uint8_t byte) override {
    if (format() != kLine) return;
    block_[filled_++] = byte;
    if (filled_ < 5) return;
    filled_ = 0;
    execute();
  }

 private:
  void execute() {
    uint8_t p4 = block_[3];
    switch (block_[4]) {
      case kRecallMemory: {
        int c = from_bcd(p4);
        if (c >= 0 && c < variant_.channels) select_channel(c);
        break;
      }
      case kSelectVfo:
        if (p4 <= 1) select_vfo(p4);
        break;
      case kSetFrequency: set_frequency(); break;
      case kSetMode:
        for (int m = 0; m < 5; ++m) {
          if (variant_.mode_codes[m] == p4) {
            set_mode(static_cast<Mode>(m));
            break;
          }
        }
        break;
      case kStatus: reply(variant_.status(*this), kAnswerDelayUs); break;
      default: break;  // unknown opcodes are ignored, as the radios do
    }
  }

  // Packed BCD, least significant byte first: 10 Hz, 1 kHz, 100 kHz, 10 MHz.
  void set_frequency() {
    uint64_t tens_of_hz = 0;
    for (int i = 3; i >= 0; --i) {
      int v = from_bcd(block_[i]);
      if (v < 0) return;
      tens_of_hz = tens_of_hz * 100 + static_cast<uint64_t>(v);
    }
    set_frequency_hz(tens_of_hz * 10);
  }

  const Variant& variant_;
  std::array<uint8_t, 5> block_{};
  int filled_ = 0;
};

uint8_t flags(const YaesuSim& r, uint8_t memory, uint8_t vfo_b) {
  if (r.memory_mode()) return memory;
  return r.vfo() == 1 ? vfo_b : 0;
}

// 23 bytes: 0 flags, 2-5 frequency digits, 21 channel, 22 mode flags.
std::vector<uint8_t> ft747_status(const YaesuSim& r) {
  constexpr uint8_t kModeFlags[] = {0x02, 0x01, 0x04, 0x10, 0x08};  // AM FM CW LSB USB
  std::vector<uint8_t> b(23, 0);
  uint64_t hz = r.frequency_hz();
  b[0] = flags(r, 0x10, 0x08);
  b[2] = bcd(hz / 1000000);                                              // tens, units of MHz
  b[3] = bcd(hz / 10000);                                                // hundreds, tens of kHz
  b[4] = static_cast<uint8_t>((hz / 1000 % 10) << 4 | (hz / 100 % 10));  // units of kHz, hundreds of Hz
  b[5] = static_cast<uint8_t>((hz / 10 % 10) << 4);                      // tens of Hz
  b[21] = static_cast<uint8_t>(r.channel());
  b[22] = kModeFlags[static_cast<int>(r.mode())];
  return b;
}

// 10 bytes: 0 flags, 4 channel digit, 5-8 frequency packed BCD (least
// significant first, as in the set-frequency block), 9 mode number.
std::vector<uint8_t> ft757_status(const YaesuSim& r) {
  constexpr uint8_t kModeNumbers[] = {4, 5, 2, 0, 1};  // AM FM CW LSB USB
  std::vector<uint8_t> b(10, 0);
  uint64_t tens_of_hz = r.frequency_hz() / 10;
  b[0] = flags(r, 0x10, 0x08);
  b[4] = static_cast<uint8_t>(r.channel() % 10);
  for (int i = 5; i <= 8; ++i, tens_of_hz /= 100) b[i] = bcd(tens_of_hz % 100);
  b[9] = kModeNumbers[static_cast<int>(r.mode())];
  return b;
}

// 19 bytes: 0 VFO B flag, 1 memory flag, 3 channel, 5-7 frequency in 10 Hz
// units (most significant first), 11 mode number.
std::vector<uint8_t> ft990_status(const YaesuSim& r) {
  constexpr uint8_t kModeNumbers[] = {3, 4, 2, 0, 1};  // AM FM CW LSB USB
  std::vector<uint8_t> b(19, 0);
  uint64_t tens_of_hz = r.frequency_hz() / 10;
  b[0] = !r.memory_mode() && r.vfo() == 1 ? 0x02 : 0x00;
  b[1] = r.memory_mode() ? 0x40 : 0x00;
  b[3] = static_cast<uint8_t>(r.channel());
  b[5] = static_cast<uint8_t>(tens_of_hz >> 16);
  b[6] = static_cast<uint8_t>(tens_of_hz >> 8);
  b[7] = static_cast<uint8_t>(tens_of_hz);
  b[11] = kModeNumbers[static_cast<int>(r.mode())];
  return b;
}

const Variant kVariants[] = {
    {3, {0x04, 0x06, 0x02, 0x00, 0x01}, 20, ft747_status},
    {4, {0x04, 0x05, 0x02, 0x00, 0x01}, 10, ft757_status},
    {5, {0x04, 0x06, 0x03, 0x00, 0x01}, 100, ft990_status},
    {6, {0x04, 0x06, 0x03, 0x00, 0x01}, 100, ft990_status},
};

}  // namespace

std::unique_ptr<SimRadio> make_yaesu_sim(pc::Machine& machine, uint8_t variant) {
  for (const Variant& v : kVariants) {
    if (v.low_byte == variant) return std::make_unique<YaesuSim>(machine, v);
  }
  return nullptr;
}

}  // namespace sim
