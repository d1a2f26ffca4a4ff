#include "host/sound/sdl_speaker.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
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
  Impl(const pc::Clock& c, uint64_t close_after) : clock(c), close_after_us(close_after) {}

  bool open_device();
  void close_device();
  // The binding's own thread: opens the device when an edge asks for it
  // and closes it once the speaker has been silent for close_after_us.
  void run();

  const pc::Clock& clock;
  const uint64_t close_after_us;
  std::string error;
  std::optional<SdlLibrary> sdl;
  bool sdl_up = false;
  bool usable = false;
  SDL_AudioSpec want{};
  SDL_AudioSpec obtained{};
  SDL_AudioDeviceID device = 0;  // the thread's alone once it runs
  std::unique_ptr<ToneStream> stream;
  std::mutex monitor_mutex;
  Monitor monitor;

  mutable std::mutex state_mutex;  // guards what follows
  std::condition_variable wake;
  bool stopping = false;
  bool wanted = false;  // an edge came while the device was closed: opening
  bool open = false;
  uint64_t last_edge_us = 0;
  std::thread thread;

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

bool SdlSpeaker::Impl::open_device() {
  // No change allowed: SDL converts to what the device takes, and the
  // callback always gets exactly the buffer asked for.
  // What it gives is what the trial at start gave.
  SDL_AudioSpec got{};
  device = sdl->open_audio_device(nullptr, 0, &want, &got, 0);
  if (device == 0) return false;
  sdl->pause_audio_device(device, 0);
  return true;
}

void SdlSpeaker::Impl::close_device() {
  sdl->close_audio_device(device);
  device = 0;
}

void SdlSpeaker::Impl::run() {
  std::unique_lock<std::mutex> lock(state_mutex);
  while (!stopping) {
    if (!open) {
      wake.wait(lock, [this] { return stopping || wanted; });
      if (stopping) break;
      // Edges keep coming while the device opens (wanted stays set): the
      // stream keeps them for its first buffer.
      stream->restart();
      lock.unlock();
      bool opened = open_device();
      lock.lock();
      open = opened;
      wanted = false;
      // A device that no longer opens plays nothing of what waited; the
      // next tone tries again.
      if (!opened) stream->discard();
      continue;
    }
    uint64_t now = clock.now_us();
    uint64_t due = last_edge_us + close_after_us;
    if (now >= due && stream->idle()) {
      // Paused, the device asks for no more buffers; an edge from now on
      // asks for it again, and the stream keeps it for the next opening.
      sdl->pause_audio_device(device, 1);
      open = false;
      lock.unlock();
      close_device();
      lock.lock();
      continue;
    }
    // Past the time, something still sounds: look again a little later.
    uint64_t wait_us = now < due ? due - now : 100000;
    wake.wait_for(lock, std::chrono::microseconds(wait_us), [this] { return stopping; });
  }
}

SdlSpeaker::SdlSpeaker(const pc::Clock& clock, const char* library, uint64_t close_after_us)
    : impl_(std::make_unique<Impl>(clock, close_after_us)) {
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
  SDL_AudioSpec& want = impl_->want;
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &Impl::callback;
  want.userdata = impl_.get();
  // Tried once now, so that a machine without sound says so at start; the
  // device stays paused and closes at once.
  SDL_AudioDeviceID tried = sdl.open_audio_device(nullptr, 0, &want, &impl_->obtained, 0);
  if (tried == 0) {
    impl_->error = sdl.get_error();
    return;
  }
  sdl.close_audio_device(tried);
  impl_->usable = true;
  // The stream stands a buffer and a margin behind the machine's clock.
  uint64_t delay = static_cast<uint64_t>(impl_->obtained.samples) * 1000000 / impl_->obtained.freq + kMarginUs;
  impl_->stream =
      std::make_unique<ToneStream>(impl_->obtained.freq, impl_->obtained.freq * kRampUs / 1000000, kLevel, delay);
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

SdlSpeaker::~SdlSpeaker() {
  if (!impl_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(impl_->state_mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_one();
  impl_->thread.join();
  if (impl_->device != 0) impl_->close_device();
}

bool SdlSpeaker::ok() const { return impl_->usable; }

bool SdlSpeaker::device_open() const {
  std::lock_guard<std::mutex> lock(impl_->state_mutex);
  return impl_->open;
}

const std::string& SdlSpeaker::error() const { return impl_->error; }

std::string SdlSpeaker::driver() const {
  const char* name = impl_->sdl_up ? impl_->sdl->get_current_audio_driver() : nullptr;
  return name != nullptr ? name : "";
}

int SdlSpeaker::rate() const { return impl_->obtained.freq; }
int SdlSpeaker::buffer_samples() const { return impl_->obtained.samples; }
uint64_t SdlSpeaker::render_delay_us() const { return impl_->stream != nullptr ? impl_->stream->delay_us() : 0; }

void SdlSpeaker::speaker_changed(uint64_t t_us, double hz) {
  if (impl_->stream == nullptr) return;
  std::lock_guard<std::mutex> lock(impl_->state_mutex);
  // Silence needs no device: a closed one stays closed.
  if (!impl_->open && !impl_->wanted && hz == 0) return;
  impl_->stream->push(t_us, hz);
  impl_->last_edge_us = t_us;
  if (!impl_->open && !impl_->wanted) {
    impl_->wanted = true;
    impl_->wake.notify_one();
  }
}

void SdlSpeaker::set_monitor(Monitor monitor) {
  std::lock_guard<std::mutex> lock(impl_->monitor_mutex);
  impl_->monitor = std::move(monitor);
}

}  // namespace host
