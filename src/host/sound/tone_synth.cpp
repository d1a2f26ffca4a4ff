/*
 * Sample by sample, an envelope climbs while a tone is set and falls after it ends, and its shaped
 * gain scales a square wave tracked by phase.
 */
#include "host/sound/tone_synth.h"

#include <cmath>
#include <numbers>

namespace host {

ToneSynth::ToneSynth(int rate, int ramp, int16_t level) : rate_(rate), ramp_(ramp < 0 ? 0 : ramp), level_(level) {}

void ToneSynth::set_tone(double hz) {
  if (hz < 0 || hz >= rate_ / 2.0) hz = 0;
  hz_ = hz;
  // Step and phase stay as they were, so a fade-out goes on with the old wave until the envelope
  // reaches 0.
  if (hz == 0) return;
  step_ = hz / rate_;
  phase_ = 0;
}

double ToneSynth::gain() const {
  if (ramp_ == 0) return envelope_;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * envelope_ / ramp_);
}

void ToneSynth::render(int16_t* out, size_t n) {
  const int full = ramp_ == 0 ? 1 : ramp_;
  for (size_t i = 0; i < n; ++i) {
    if (hz_ != 0) {
      if (envelope_ < full) ++envelope_;
    } else if (envelope_ > 0) {
      --envelope_;
    }
    if (envelope_ == 0) {
      out[i] = 0;
      continue;
    }
    double square = phase_ < 0.5 ? 1.0 : -1.0;
    out[i] = static_cast<int16_t>(std::lround(level_ * gain() * square));
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace host
