// The speaker's timeline as a test hears it: every change in order, and the
// Morse that the tones and gaps spell at a given dot length.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/speaker.h"

namespace testing_support {

class SpeakerLog final : public pc::SpeakerOutput {
 public:
  struct Change {
    uint64_t t_us;
    double hz;
  };
  void speaker_changed(uint64_t t_us, double hz) override {
    changes.push_back({t_us, hz});
    if (on_change) on_change();
  }
  std::vector<Change> changes;
  std::function<void()> on_change;  // runs after each change is noted
};

// The signs the timeline spells, dots as '.', dashes as '-': characters
// apart by one blank, each further 3 dots of silence (a blank or underscore
// in the text) as "/ ". A tone or gap of any other length shows as its
// length in ms in braces, a tone that is not `hz` as "{hz N}".
std::string morse_heard(const std::vector<SpeakerLog::Change>& changes, int dot_ms, double hz);

}  // namespace testing_support
