#include "host/sound/sdl_speaker.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <utility>

#include "host/sound/sdl_library.h"
#include "host/sound/tone_stream.h"

namespace host {

namespace {

// The ALSA library prints its own complaints on standard error (a machine
// with no sound card gets a screenful while SDL looks for one, and more
// over the display later); the program says once what matters. It is
// reached among SDL's own libraries, through the dynamic linker, so that
// the build needs no ALSA headers; an SDL without ALSA has nothing to quiet.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa(void* sdl) {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* symbol = dlsym(sdl, "snd_lib_error_set_handler");
  if (symbol != nullptr) reinterpret_cast<SetHandler>(symbol)(&quiet_alsa);
}

}  // namespace

struct SdlSpeaker::Impl {
  explicit Impl(const pc::Clock& c) : clock(c) {}

  const pc::Clock& clock;
  std::string error;
  std::optional<SdlLibrary> sdl;
  bool sdl_up = false;
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec obtained{};
  std::unique_ptr<ToneStream> stream;
  std::mutex monitor_mutex;
  Monitor monitor;

  static void callback(void* self, Uint8* bytes, int len) {
    auto* impl = static_cast<Impl*>(self);
    auto* out = reinterpret_cast<int16_t*>(bytes);
    size_t n = static_cast<size_t>(len < 0 ? 0 : len) / sizeof(int16_t);
    uint64_t now = impl->clock.now_us();
    impl->stream->fill(out, n, now);
    std::lock_guard<std::mutex> lock(impl->monitor_mutex);
    if (impl->monitor) impl->monitor(Buffer{now, out, n});
  }
};

SdlSpeaker::SdlSpeaker(const pc::Clock& clock, const char* library) : impl_(std::make_unique<Impl>(clock)) {
  impl_->sdl = SdlLibrary::load(library, impl_->error);
  if (!impl_->sdl) return;
  const SdlLibrary& sdl = *impl_->sdl;
  // The program handles SIGINT and SIGTERM itself.
  sdl.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.set_hint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tovril");
  sdl.set_hint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Morse");
  silence_alsa(sdl.handle);
  if (sdl.was_init(SDL_INIT_AUDIO) == 0 && sdl.init_subsystem(SDL_INIT_AUDIO) != 0) {
    impl_->error = sdl.get_error();
    return;
  }
  // Initialised once for the whole run and never quit: quitting joins SDL's
  // ALSA hot-plug thread, which sleeps in 100 ms steps, and so would hold
  // up the end of every run, batch runs included.
  impl_->sdl_up = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &Impl::callback;
  want.userdata = impl_.get();
  // No change allowed: SDL converts to what the device takes, and the
  // callback always gets exactly the buffer asked for.
  impl_->device = sdl.open_audio_device(nullptr, 0, &want, &impl_->obtained, 0);
  if (impl_->device == 0) {
    impl_->error = sdl.get_error();
    return;
  }
  // The stream stands a buffer and a margin behind the machine's clock.
  uint64_t delay = static_cast<uint64_t>(impl_->obtained.samples) * 1000000 / impl_->obtained.freq + kMarginUs;
  impl_->stream =
      std::make_unique<ToneStream>(impl_->obtained.freq, impl_->obtained.freq * kRampUs / 1000000, kLevel, delay);
  sdl.pause_audio_device(impl_->device, 0);
}

SdlSpeaker::~SdlSpeaker() {
  if (impl_->device != 0) impl_->sdl->close_audio_device(impl_->device);
}

bool SdlSpeaker::ok() const { return impl_->device != 0; }
const std::string& SdlSpeaker::error() const { return impl_->error; }

std::string SdlSpeaker::driver() const {
  const char* name = impl_->sdl_up ? impl_->sdl->get_current_audio_driver() : nullptr;
  return name != nullptr ? name : "";
}

int SdlSpeaker::rate() const { return impl_->obtained.freq; }
int SdlSpeaker::buffer_samples() const { return impl_->obtained.samples; }
uint64_t SdlSpeaker::render_delay_us() const { return impl_->stream != nullptr ? impl_->stream->delay_us() : 0; }

void SdlSpeaker::speaker_changed(uint64_t t_us, double hz) {
  if (impl_->stream != nullptr) impl_->stream->push(t_us, hz);
}

void SdlSpeaker::set_monitor(Monitor monitor) {
  std::lock_guard<std::mutex> lock(impl_->monitor_mutex);
  impl_->monitor = std::move(monitor);
}

}  // namespace host
