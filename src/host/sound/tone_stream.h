// The speaker's timeline turned into a stream of samples for a sound card
// that asks for them in buffers, from its own thread. Each sample of the
// stream stands for one moment of machine time, one sample period after the
// last: an edge at machine time t is rendered on the sample that stands for
// t, so element lengths are exact to the sample whenever the buffers are
// asked for. A buffer asked for at machine time `now` is made to stand for
// the moments up to `now` - `delay_us` + its length, which have all been
// told by then; that fixed delay is the latency of the stream. The sound
// card's clock and the host's drift apart, and a buffer may be asked for
// late or early: when the stream stands more than a tolerance off its
// latency it is set back onto it while nothing sounds (ahead of it at the
// first quiet moment, behind it in a long pause); tones, and the gaps of a
// text, run on untouched.
//
// A sound card opened by the edge it is to play asks for its first buffer
// some time after that edge, often more than the latency (opening a device
// takes milliseconds to tens of them). The first buffer after a start then
// stands for the earliest change still waiting, so that the first element
// keeps its length: the stream stands behind its latency by that much
// (the opening's lag) until the next long pause sets it back onto it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "host/sound/tone_synth.h"

namespace host {

class ToneStream {
 public:
  ToneStream(int rate, int ramp, int16_t level, uint64_t delay_us);

  // The speaker changes at `t_us` to `hz` (0: silence). From any thread.
  void push(uint64_t t_us, double hz);
  // Renders the next `n` samples, asked for at machine time `now_us`.
  void fill(int16_t* out, size_t n, uint64_t now_us);

  // The sound card is opened anew: its first buffer starts the stream
  // again (see above). Changes not taken yet stay.
  void restart();
  // Drops the changes not taken yet (no sound card takes them).
  void discard();
  // Nothing waits to be rendered and the last buffer ended silent. From
  // any thread.
  bool idle();

  uint64_t delay_us() const { return delay_us_; }
  // Changes not taken yet are dropped past this many (a device that has
  // stopped asking for samples must not make the queue grow for ever).
  static constexpr size_t kMaxQueued = 4096;
  // How far off its latency the stream may stand before it is set back.
  static constexpr int64_t kToleranceUs = 3000;
  // Behind its latency, it is set back in a pause of this length...
  static constexpr int kLongPauseMs = 500;
  // ...or, behind by more than this, at the first quiet moment.
  static constexpr int64_t kMaxLagUs = 50000;

 private:
  int64_t sample_of(uint64_t t_us) const;
  int64_t time_of(int64_t sample) const;
  void anchor(int64_t t_us);

  const int rate_;
  const uint64_t delay_us_;
  std::mutex mutex_;  // guards changes_, anchored_ and sounding_
  std::deque<std::pair<uint64_t, double>> changes_;
  bool anchored_ = false;
  bool sounding_ = false;
  // The filling thread's alone.
  ToneSynth synth_;
  std::vector<std::pair<uint64_t, double>> due_;
  int64_t lag_us_ = 0;     // the opening's lag, behind delay_us_
  int64_t anchor_us_ = 0;  // machine time of sample anchor_sample_
  int64_t anchor_sample_ = 0;
  int64_t next_sample_ = 0;
  int64_t quiet_from_ = 0;  // nothing has sounded from this sample on
};

}  // namespace host
