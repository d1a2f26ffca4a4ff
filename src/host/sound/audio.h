// Binds the machine's speaker to the host, as TOVRIL_AUDIO says: "sdl" (the
// default) for the sound card, "wav:PATH" to record into a WAV file, "none"
// for silence. A sound card that cannot be opened, or a file that cannot be
// written, is said once on standard error and the program carries on silent.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace host {

class SdlSpeaker;
class WavRecorder;

class AudioBinding {
 public:
  // `lookup` reads a variable of the host's environment; `tell` takes a
  // line for the operator.
  using Lookup = std::function<std::optional<std::string>(const std::string&)>;
  using Tell = std::function<void(const std::string&)>;
  // `unset` is the binding taken when TOVRIL_AUDIO is unset or empty.
  explicit AudioBinding(pc::Machine& machine, Lookup lookup = {}, Tell tell = {}, const char* unset = "sdl");
  // Unbinds the speaker; a recording is completed up to the machine's
  // present time and closed.
  ~AudioBinding();
  AudioBinding(const AudioBinding&) = delete;
  AudioBinding& operator=(const AudioBinding&) = delete;

  // What the speaker is bound to; nullptr for nothing.
  pc::SpeakerOutput* output() const;

 private:
  class Recording;
  pc::Machine& machine_;
  std::unique_ptr<SdlSpeaker> sdl_;
  std::unique_ptr<WavRecorder> wav_;
  std::unique_ptr<Recording> watch_;
};

}  // namespace host
