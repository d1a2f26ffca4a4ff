#include "host/sound/tone_stream.h"

#include <algorithm>

namespace host {

ToneStream::ToneStream(int rate, int ramp, int16_t level, uint64_t delay_us)
    : rate_(rate), delay_us_(delay_us), synth_(rate, ramp, level) {}

void ToneStream::push(uint64_t t_us, double hz) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (changes_.size() >= kMaxQueued) changes_.pop_front();
  changes_.emplace_back(t_us, hz);
}

int64_t ToneStream::sample_of(uint64_t t_us) const {
  int64_t d = static_cast<int64_t>(t_us) - anchor_us_;
  // Rounded up: the first sample standing for t or later.
  int64_t scaled = d * rate_;
  int64_t s = scaled / 1000000;
  if (scaled > 0 && scaled % 1000000 != 0) ++s;
  return anchor_sample_ + s;
}

int64_t ToneStream::time_of(int64_t sample) const { return anchor_us_ + (sample - anchor_sample_) * 1000000 / rate_; }

void ToneStream::anchor(int64_t t_us) {
  anchor_sample_ = next_sample_;
  anchor_us_ = t_us;
  anchored_ = true;
}

void ToneStream::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  anchored_ = false;
}

void ToneStream::discard() {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.clear();
}

bool ToneStream::idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_.empty() && !sounding_;
}

void ToneStream::fill(int16_t* out, size_t n, uint64_t now_us) {
  const int64_t end = next_sample_ + static_cast<int64_t>(n);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t latest = static_cast<int64_t>(now_us) - static_cast<int64_t>(delay_us_);
    if (!anchored_) {
      // The first buffer since the start stands for the change that opened
      // the sound card, however late the card asks for it.
      int64_t from = latest;
      if (!changes_.empty()) from = std::min(from, static_cast<int64_t>(changes_.front().first));
      lag_us_ = latest - from;
      anchor(from);
    }
    const int64_t wanted = latest - lag_us_;
    const int64_t off = time_of(next_sample_) - wanted;
    // Ahead of its latency, the stream would render moments not told yet:
    // set it back at the first quiet moment. Behind, it only sounds later:
    // that waits for a pause longer than the gaps of a text at speed 20 (a
    // blank is 385 ms), so that they keep their lengths, unless it has
    // fallen far behind. Such a pause also ends the opening's lag.
    const bool quiet = synth_.quiet() && changes_.empty();
    const bool long_quiet = next_sample_ - quiet_from_ >= rate_ * kLongPauseMs / 1000;
    const bool move = off > kToleranceUs || (off < -kToleranceUs && long_quiet) || off < -kMaxLagUs;
    if (quiet && long_quiet && lag_us_ != 0) {
      lag_us_ = 0;
      anchor(latest);
    } else if (quiet && move) {
      anchor(wanted);
    }
    due_.clear();
    while (!changes_.empty() && sample_of(changes_.front().first) < end) {
      due_.push_back(changes_.front());
      changes_.pop_front();
    }
  }
  size_t pos = 0;
  for (const auto& [t, hz] : due_) {
    // A change told too late for its own sample sounds on the first one
    // still to render.
    int64_t at = std::clamp<int64_t>(sample_of(t) - next_sample_, static_cast<int64_t>(pos), static_cast<int64_t>(n));
    synth_.render(out + pos, static_cast<size_t>(at) - pos);
    pos = static_cast<size_t>(at);
    synth_.set_tone(hz);
  }
  synth_.render(out + pos, n - pos);
  if (!synth_.quiet()) quiet_from_ = end;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sounding_ = !synth_.quiet();
  }
  next_sample_ = end;
}

}  // namespace host
