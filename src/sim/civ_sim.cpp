#include "sim/civ_sim.h"

#include "pc/machine.h"

namespace sim {

// clang-format off
const CivModel civ_models[23] = {
    {"IC-271", 0x20, false},   {"IC-275", 0x10, false},   {"IC-375", 0x12, false},  {"IC-471", 0x22, false},
    {"IC-475", 0x14, false},   {"IC-575", 0x16, false},   {"IC-725", 0x28, false},  {"IC-726", 0x30, false},
    {"IC-735", 0x04, true},    {"IC-751", 0x1C, false},   {"IC-761", 0x1E, false},  {"IC-765", 0x2C, false},
    {"IC-781", 0x26, false},   {"IC-970", 0x2E, false},   {"IC-1271", 0x24, false}, {"IC-1275", 0x18, false},
    {"IC-R71", 0x1A, false},   {"IC-R72", 0x32, false},   {"IC-R7000", 0x08, false}, {"IC-R7100", 0x34, false},
    {"IC-R9000", 0x2A, false}, {"Argonaut", 0x64, true},  {"Delta II", 0x66, true},
};
// clang-format on

const CivModel* find_civ_model(uint8_t address) {
  for (const CivModel& m : civ_models) {
    if (m.address == address) return &m;
  }
  return nullptr;
}

namespace {

// The bus as the radio knows it: FE FE <to> <from> <command> <data...> FD.
// These codes are the radio's own, written here and not taken from the
// program's radio layer: the simulated radio is the far end of the line, so
// a wrong code in the program fails a test instead of agreeing with itself.
constexpr uint8_t kPreamble = 0xFE;
constexpr uint8_t kController = 0xE0;  // the controller's bus address
constexpr uint8_t kEndOfMessage = 0xFD;
constexpr uint8_t kOk = 0xFB;
constexpr uint8_t kRefused = 0xFA;

enum Command : uint8_t {
  kReadFrequency = 0x03,
  kReadMode = 0x04,
  kSetFrequency = 0x05,
  kSetMode = 0x06,
  kSelectVfo = 0x07,
  kSelectMemory = 0x08,
  kMemoryToVfo = 0x0A,
  kScan = 0x0E,
};

constexpr size_t kLongestFrame = 16;  // anything longer is noise
// The radio starts answering this long after the frame's FD, and then
// sends its answer at line speed to the end: it does not listen for a
// controller talking meanwhile. An FB to a command is six bytes, 50 ms at
// 1200 bit/s.
constexpr uint64_t kTurnaroundUs = 2000;

struct ModeCode {
  Mode mode;
  uint8_t code;
};
const ModeCode kModeCodes[] = {
    {Mode::lsb, 0x00}, {Mode::usb, 0x01}, {Mode::am, 0x02}, {Mode::cw, 0x03}, {Mode::fm, 0x05},
};

int bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
uint8_t to_bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

}  // namespace

CivSim::CivSim(pc::Machine& machine, uint8_t address, bool four_byte_freq)
    : SimRadio(machine), address_(address), four_byte_(four_byte_freq) {}

void CivSim::hear(uint8_t byte) {
  if (frame_.empty() && byte == kPreamble) {
    garble_this_frame_ = faults.garbled_echo || faults.garbled_echo_frames > 0;
  }
  if (byte == kPreamble && frame_.size() >= 2) frame_.clear();  // a new frame after a broken one
  size_t position = frame_.size();
  if (!faults.no_echo) echo(garble_this_frame_ && position == 4 ? static_cast<uint8_t>(byte ^ 0x20) : byte);
  if (frame_.empty() && byte != kPreamble) return;  // noise between frames
  frame_.push_back(byte);
  if (byte == kEndOfMessage) {
    if (garble_this_frame_ && faults.garbled_echo_frames > 0) --faults.garbled_echo_frames;
    std::vector<uint8_t> frame;
    frame.swap(frame_);
    // A garbled echo means a disturbed bus: the radio heard the same noise.
    if (!garble_this_frame_) handle(frame);
  } else if (frame_.size() > kLongestFrame) {
    frame_.clear();
  }
}

void CivSim::handle(const std::vector<uint8_t>& f) {
  // FE FE <to> <from> <command> <data...> FD
  if (f.size() < 6 || f[0] != kPreamble || f[1] != kPreamble) return;
  if (f[2] != address_ || f[3] != kController) return;
  answer(f[4], std::vector<uint8_t>(f.begin() + 5, f.end() - 1));
}

std::vector<uint8_t> CivSim::frequency_field() const {
  uint64_t hz = frequency_hz();
  std::vector<uint8_t> field;
  int bytes = four_byte_ ? 4 : 5;
  for (int i = 0; i < bytes; ++i) {
    field.push_back(to_bcd(static_cast<int>(hz % 100)));
    hz /= 100;
  }
  return field;
}

void CivSim::acknowledge(bool ok) {
  reply({kPreamble, kPreamble, kController, address_, ok ? kOk : kRefused, kEndOfMessage}, kTurnaroundUs);
}

void CivSim::answer(uint8_t command, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> head = {kPreamble, kPreamble, kController, address_, command};
  switch (command) {
    case kReadFrequency: {
      std::vector<uint8_t> r = head;
      for (uint8_t b : frequency_field()) r.push_back(b);
      r.push_back(kEndOfMessage);
      reply(r, kTurnaroundUs);
      return;
    }
    case kReadMode: {
      std::vector<uint8_t> r = head;
      for (const ModeCode& m : kModeCodes) {
        if (m.mode == mode()) r.push_back(m.code);
      }
      if (sends_filter_byte) r.push_back(filter);
      r.push_back(kEndOfMessage);
      reply(r, kTurnaroundUs);
      return;
    }
    case kSetFrequency: {
      if (data.size() != (four_byte_ ? 4u : 5u)) return acknowledge(false);
      uint64_t hz = 0;
      for (size_t i = data.size(); i-- > 0;) hz = hz * 100 + static_cast<uint64_t>(bcd(data[i]));
      if (hz < lowest_hz || hz > highest_hz) return acknowledge(false);
      set_frequency_hz(hz);
      return acknowledge(true);
    }
    case kSetMode:
      if (data.empty()) return acknowledge(false);
      for (const ModeCode& m : kModeCodes) {
        if (m.code == data[0]) {
          set_mode(m.mode);
          if (data.size() > 1) filter = data[1];
          return acknowledge(true);
        }
      }
      return acknowledge(false);
    case kSelectVfo:
      if (data.empty()) {
        select_vfo(vfo());
      } else if (data[0] <= 1) {
        select_vfo(data[0]);
      } else {
        return acknowledge(false);
      }
      return acknowledge(true);
    case kSelectMemory:
      if (data.empty()) {
        enter_memory_mode();
        return acknowledge(true);
      }
      return acknowledge(select_channel(bcd(data[0])));
    case kMemoryToVfo: {
      // Memory to VFO: the VFO takes the channel's frequency and mode.
      uint64_t hz = frequency_hz();
      Mode m = mode();
      select_vfo(vfo());
      set_frequency_hz(hz);
      set_mode(m);
      return acknowledge(true);
    }
    case kScan:
      if (data.empty()) return acknowledge(false);
      if (data[0] == 0x00) {
        stop_scan();
      } else {
        start_scan();
      }
      return acknowledge(true);
    default: return acknowledge(false);
  }
}

std::unique_ptr<SimRadio> make_civ_sim(pc::Machine& machine, uint8_t address, bool four_byte_freq) {
  return std::make_unique<CivSim>(machine, address, four_byte_freq);
}

}  // namespace sim
