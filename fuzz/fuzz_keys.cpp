// The keyboard: input bytes as what curses reports (characters and key
// codes), through the terminal's key decoder, typed into the running
// program on the main screen with a simulated radio on every port.
//
// Each input is two bytes: the first holds bit 0 "a curses key code", bit 1
// "arrived together with the one before" (so that ESC and a letter make an
// Alt key), bits 2-7 the code's high bits; the second its low byte.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/startup.h"
#include "fuzz/harness.h"
#include "host/terminal/terminal_keys.h"

namespace {

constexpr uint64_t kKeyIntervalUs = 100000;
// After the input, ESC until the program has ended (a dialog, the setup
// menu, a help page each close with it); then a limit.
constexpr uint64_t kStationLimitUs = 900ULL * 1000000ULL;

std::vector<pc::Keystroke> decode(const uint8_t* data, size_t size) {
  std::vector<pc::Keystroke> keys;
  std::vector<host::TerminalInput> batch;
  auto flush = [&] {
    for (pc::Keystroke k : host::decode_keys(batch, false)) keys.push_back(k);
    batch.clear();
  };
  for (size_t i = 0; i + 1 < size && keys.size() < 400; i += 2) {
    bool key_code = (data[i] & 1) != 0;
    bool joined = (data[i] & 2) != 0;
    uint32_t value = static_cast<uint32_t>(data[i + 1]) | (static_cast<uint32_t>(data[i] >> 2) << 8);
    if (!joined) flush();
    batch.push_back({key_code, value});
  }
  flush();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 800) return 0;
  std::deque<pc::Keystroke> keys;
  for (pc::Keystroke k : decode(data, size)) keys.push_back(k);

  fuzz::Session session(kStationLimitUs);
  session.attach_simulated_radios();
  pc::Machine& m = session.machine();
  // Typed one at a time whenever the program has taken the one before, so
  // that a program that stops taking keys shows as keys left waiting.
  uint64_t last_taken_us = 0;
  std::function<void()> typist = [&] {
    if (m.keyboard().empty()) {
      last_taken_us = m.now_us();
      pc::Keystroke k = {27, 1};
      if (!keys.empty()) {
        k = keys.front();
        keys.pop_front();
      }
      m.keyboard().push(k);
    }
    m.schedule_in(kKeyIntervalUs, typist);
  };
  m.schedule_in(kKeyIntervalUs, typist);
  // At the limit with keys taken a moment ago, the program is merely still
  // busy with them (a dialog that ESC does not close); keys left waiting
  // for long is a program that no longer listens.
  session.run([&session] { program_main(session.station(), {}); }, [&] { return m.now_us() - last_taken_us < 60ULL * 1000000ULL; });
  return 0;
}
