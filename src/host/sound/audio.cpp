/*
 * Chooses where the machine's speaker goes and keeps that choice alive for the binding's lifetime.
 * The constructor turns the setting into an output and hands the speaker a bare pointer to it;
 * every refusal tells the operator and returns with the speaker left as it was. A recording is
 * wrapped, so that each tone change goes to the WAV writer and is followed by a check for trouble.
 * The destructor detaches the speaker before the outputs are destroyed.
 */
#include "host/sound/audio.h"

#include <cstdlib>

#include "host/operator/tell_operator.h"
#include "host/sound/sdl_speaker.h"
#include "host/sound/wav_recorder.h"

namespace host {

namespace {

constexpr const char* kVariable = "TOVRIL_AUDIO";
constexpr const char* kWavPrefix = "wav:";

std::optional<std::string> host_environment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace

// Records the speaker and says once when the file stops taking samples.
class AudioBinding::Recording final : public pc::SpeakerOutput {
 public:
  Recording(WavRecorder& wav, std::string path, AudioBinding::Tell tell)
      : wav_(wav), path_(std::move(path)), tell_(std::move(tell)) {}
  void speaker_changed(uint64_t t_us, double hz) override {
    wav_.speaker_changed(t_us, hz);
    check();
  }
  // Runs after every change, so `told_` keeps a lasting failure to one message.
  void check() {
    if (told_) return;
    if (wav_.failed()) {
      tell_("tovril: " + path_ + ": " + wav_.error() + "; the recording stops here\n");
      told_ = true;
    } else if (wav_.full()) {
      tell_("tovril: " + path_ + ": the WAV file is at its largest size; the recording stops here\n");
      told_ = true;
    }
  }

 private:
  WavRecorder& wav_;
  std::string path_;
  AudioBinding::Tell tell_;
  bool told_ = false;
};

AudioBinding::AudioBinding(pc::Machine& machine, Lookup lookup, Tell tell, const char* unset) : machine_(machine) {
  if (!lookup) lookup = host_environment;
  if (!tell) tell = tell_operator;
  // Unset and empty both come out as "" here, and so both take `unset`.
  std::string what = lookup(kVariable).value_or("");
  if (what.empty()) what = unset;
  if (what == "none") return;
  // Tests the prefix only: "wav:a.wav" gives the path "a.wav", a bare "wav:" an empty one.
  if (what.rfind(kWavPrefix, 0) == 0) {
    std::string path = what.substr(std::char_traits<char>::length(kWavPrefix));
    if (path.empty()) {
      tell(std::string("tovril: ") + kVariable + "=wav: names no file; Morse stays silent\n");
      return;
    }
    wav_ = std::make_unique<WavRecorder>(path, machine.now_us());
    if (!wav_->ok()) {
      tell("tovril: " + path + ": " + wav_->error() + "; Morse stays silent\n");
      wav_.reset();
      return;
    }
    watch_ = std::make_unique<Recording>(*wav_, path, tell);
    machine.speaker().set_output(watch_.get());
    return;
  }
  if (what != "sdl") {
    tell(std::string("tovril: ") + kVariable + "=" + what + ": not sdl, wav:PATH or none; Morse stays silent\n");
    return;
  }
  sdl_ = std::make_unique<SdlSpeaker>(machine.clock());
  if (!sdl_->ok()) {
    tell("tovril: no sound device (" + sdl_->error() + "); Morse stays silent\n");
    sdl_.reset();
    return;
  }
  machine.speaker().set_output(sdl_.get());
}

AudioBinding::~AudioBinding() {
  // An output that someone else has set since is left in place.
  if (machine_.speaker().output() == output()) machine_.speaker().set_output(nullptr);
  if (wav_ != nullptr) {
    wav_->close(machine_.now_us());
    // Closing can itself fail, and no further tone change would come to report it.
    if (watch_ != nullptr) watch_->check();
  }
}

pc::SpeakerOutput* AudioBinding::output() const {
  // At most one of the two is set, since the WAV branch returns before SDL is tried.
  if (watch_ != nullptr) return watch_.get();
  return sdl_.get();
}

}  // namespace host
