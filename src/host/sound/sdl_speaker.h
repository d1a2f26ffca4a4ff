// The speaker through the sound card, with SDL2, which is loaded when the
// first speaker is made (see sdl_library.h). The device is tried once at
// start, then opened only while the speaker sounds: at the first edge, and
// closed once the speaker has been silent for a while, since an open device
// wakes SDL's audio thread for every buffer, idle or not. A thread of the
// binding's own opens and closes it, so that the program's timeline never
// waits for the sound system. SDL's audio thread renders the square wave,
// each tone faded in and out along a short raised cosine so that the Morse
// does not click. Every edge is rendered at its machine time plus one fixed
// latency (a buffer and a small margin, and after an opening the time the
// device took to open, see tone_stream.h), so element lengths come out
// exact however the program's thread is scheduled. Runs on the real clock
// only: the audio thread reads it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace host {

class SdlSpeaker final : public pc::SpeakerOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBufferSamples = 256;  // 5.3 ms
  static constexpr int kRampUs = 3000;
  // Slack for the audio thread's wake-ups, and for an edge told late: the
  // machine stamps an edge at the end of the delay before it, up to its
  // slip (Machine::kSlipUs) before the program's late wake-up tells it.
  static constexpr int kMarginUs = static_cast<int>(pc::Machine::kSlipUs);
  static constexpr int16_t kLevel = 6000;
  // SDL2's runtime, by the name the distributions ship it under.
  static constexpr const char* kLibrary = "libSDL2-2.0.so.0";
  // The device closes this long after the last edge: longer than any pause
  // inside an announcement, so that a text is sent on one opening.
  static constexpr uint64_t kCloseAfterUs = 1500000;

  // Loads SDL2 from `library` and tries the default sound device of SDL's
  // audio driver (SDL_AUDIODRIVER picks another). ok() is false when the
  // library cannot be loaded or no device opens; error() says why.
  explicit SdlSpeaker(const pc::Clock& clock, const char* library = kLibrary, uint64_t close_after_us = kCloseAfterUs);
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  bool ok() const;
  // The sound device is open now.
  bool device_open() const;
  const std::string& error() const;
  std::string driver() const;
  int rate() const;
  int buffer_samples() const;
  // From an edge at machine time t to its sample: rendered in the buffer
  // handed to the device at about t + render_delay_us().
  uint64_t render_delay_us() const;

  void speaker_changed(uint64_t t_us, double hz) override;

  // What each buffer handed to the device held, for measurements; called on
  // the audio thread.
  struct Buffer {
    uint64_t handed_us;  // machine time when it was handed over
    const int16_t* samples;
    size_t count;
  };
  using Monitor = std::function<void(const Buffer&)>;
  void set_monitor(Monitor monitor);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
