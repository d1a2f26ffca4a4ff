#include "host/sdl_speaker.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "host/tone_synth.h"

namespace host {

namespace {
constexpr size_t kMaxQueued = 4096;
}

struct SdlSpeaker::Impl {
  explicit Impl(const pc::Clock& c) : clock(c) {}

  const pc::Clock& clock;
  std::string error;
  bool sdl_up = false;
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
  uint64_t delay_us = 0;

  std::mutex mutex;  // guards `changes` and `monitor`
  std::deque<std::pair<uint64_t, double>> changes;
  Monitor monitor;

  // Audio thread only.
  std::unique_ptr<ToneSynth> synth;
  std::vector<std::pair<uint64_t, double>> due;
  bool anchored = false;
  int64_t anchor_us = 0;       // machine time of sample `anchor_sample`
  int64_t anchor_sample = 0;
  int64_t stream_sample = 0;   // the next sample to render

  int64_t sample_of(uint64_t t_us) const {
    return anchor_sample + (static_cast<int64_t>(t_us) - anchor_us) * spec.freq / 1000000;
  }
  int64_t time_of(int64_t sample) const { return anchor_us + (sample - anchor_sample) * 1000000 / spec.freq; }

  void fill(int16_t* out, size_t n);
  static void callback(void* self, Uint8* stream, int len) {
    static_cast<Impl*>(self)->fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / sizeof(int16_t));
  }
};

void SdlSpeaker::Impl::fill(int16_t* out, size_t n) {
  const int64_t now = static_cast<int64_t>(clock.now_us());
  const int64_t wanted_start = now - static_cast<int64_t>(delay_us);
  Monitor watch;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // While nothing sounds, the stream is set back onto its latency: the
    // sound card's clock and the host's drift apart, and the audio thread
    // may have been late. While a tone sounds the stream runs on untouched.
    if (!anchored || (synth->quiet() && changes.empty())) {
      anchor_sample = stream_sample;
      anchor_us = wanted_start;
      anchored = true;
    }
    const int64_t end = stream_sample + static_cast<int64_t>(n);
    due.clear();
    while (!changes.empty() && sample_of(changes.front().first) < end) {
      due.push_back(changes.front());
      changes.pop_front();
    }
    watch = monitor;
  }
  size_t pos = 0;
  for (const auto& [t, hz] : due) {
    // A change that came too late for its own sample sounds at the first one
    // still to render.
    int64_t at = std::clamp<int64_t>(sample_of(t) - stream_sample, static_cast<int64_t>(pos), static_cast<int64_t>(n));
    synth->render(out + pos, static_cast<size_t>(at) - pos);
    pos = static_cast<size_t>(at);
    synth->set_tone(hz);
  }
  synth->render(out + pos, n - pos);
  const int64_t first = time_of(stream_sample);
  stream_sample += static_cast<int64_t>(n);
  if (watch) watch(Buffer{static_cast<uint64_t>(now), static_cast<uint64_t>(std::max<int64_t>(first, 0)), out, n});
}

SdlSpeaker::SdlSpeaker(const pc::Clock& clock) : impl_(std::make_unique<Impl>(clock)) {
  // The program handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tovril");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Morse");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    impl_->error = SDL_GetError();
    return;
  }
  impl_->sdl_up = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &Impl::callback;
  want.userdata = impl_.get();
  impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &impl_->spec,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (impl_->device == 0) {
    impl_->error = SDL_GetError();
    return;
  }
  impl_->synth = std::make_unique<ToneSynth>(impl_->spec.freq, impl_->spec.freq * kRampUs / 1000000, kLevel);
  impl_->delay_us = static_cast<uint64_t>(impl_->spec.samples) * 1000000 / impl_->spec.freq + kMarginUs;
  SDL_PauseAudioDevice(impl_->device, 0);
}

SdlSpeaker::~SdlSpeaker() {
  if (impl_->device != 0) SDL_CloseAudioDevice(impl_->device);
  if (impl_->sdl_up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeaker::ok() const { return impl_->device != 0; }
const std::string& SdlSpeaker::error() const { return impl_->error; }

std::string SdlSpeaker::driver() const {
  const char* name = impl_->sdl_up ? SDL_GetCurrentAudioDriver() : nullptr;
  return name != nullptr ? name : "";
}

int SdlSpeaker::rate() const { return impl_->spec.freq; }
int SdlSpeaker::buffer_samples() const { return impl_->spec.samples; }
uint64_t SdlSpeaker::render_delay_us() const { return impl_->delay_us; }

void SdlSpeaker::speaker_changed(uint64_t t_us, double hz) {
  if (impl_->device == 0) return;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A device that has stopped asking for samples must not make the queue
  // grow for ever; what it has not taken by then is stale anyway.
  if (impl_->changes.size() >= kMaxQueued) impl_->changes.pop_front();
  impl_->changes.emplace_back(t_us, hz);
}

void SdlSpeaker::set_monitor(Monitor monitor) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->monitor = std::move(monitor);
}

}  // namespace host
