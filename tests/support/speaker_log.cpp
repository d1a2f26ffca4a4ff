/*
 * Turns a list of speaker changes into Morse text by measuring the time between each switch from
 * tone to silence or back.
 */
#include "support/speaker_log.h"

#include <cmath>

namespace testing_support {

std::string morse_heard(const std::vector<SpeakerLog::Change>& changes, int dot_ms, double hz) {
  const uint64_t dot = static_cast<uint64_t>(dot_ms) * 1000;
  std::string heard;
  bool sounding = false;
  uint64_t since = 0;
  bool any = false;
  for (const SpeakerLog::Change& c : changes) {
    bool on = c.hz != 0;
    // A change of pitch within a tone leaves `since` alone, so the tone is still measured from its
    // start.
    if (on == sounding) {
      if (on) heard += "{hz " + std::to_string(std::lround(c.hz)) + "}";
      continue;
    }
    uint64_t length = c.t_us - since;
    if (on) {
      if (std::abs(c.hz - hz) > 1e-6) heard += "{hz " + std::to_string(std::lround(c.hz)) + "}";
      // Silence before the first tone is not judged.
      if (any && length != dot) {
        // With a 60 ms dot, 240 ms gives one blank and 420 ms gives " / ", as (420 - 240) / 180 is
        // 1.
        if (length >= 4 * dot && (length - 4 * dot) % (3 * dot) == 0) {
          heard += ' ';
          for (uint64_t k = (length - 4 * dot) / (3 * dot); k > 0; --k) heard += "/ ";
        } else {
          heard += "{" + std::to_string(length / 1000) + "}";
        }
      }
    } else if (length == dot) {
      heard += '.';
    } else if (length == 3 * dot) {
      heard += '-';
    } else {
      heard += "{" + std::to_string(length / 1000) + "}";
    }
    any = true;
    sounding = on;
    since = c.t_us;
  }
  return heard;
}

}  // namespace testing_support
