// Renders the speaker's square wave as 16-bit samples. With a ramp, each
// tone fades in and out along a raised cosine so that a sound card does not
// click at the edges; without one the edges are as hard as the speaker's.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

class ToneSynth {
 public:
  // `rate` samples a second; `ramp` samples from silence to full `level`.
  ToneSynth(int rate, int ramp, int16_t level);

  // From the next sample on: a square wave of `hz` starting afresh, or
  // silence for 0. A tone at or above half the rate cannot be rendered and
  // stays silent (it is far above hearing).
  void set_tone(double hz);
  void render(int16_t* out, size_t n);
  // Silent with no fade-out left to render.
  bool quiet() const { return hz_ == 0 && envelope_ == 0; }
  int rate() const { return rate_; }

 private:
  double gain() const;

  int rate_;
  int ramp_;
  int16_t level_;
  double hz_ = 0;     // the tone asked for
  double step_ = 0;   // cycles per sample of the wave rendered (kept through a fade-out)
  double phase_ = 0;  // in cycles, 0 to 1
  int envelope_ = 0;  // 0 (silent) to ramp_ (full); with no ramp, 0 or 1
};

}  // namespace host
