// Records the speaker into a 16-bit mono WAV file, sample-exact from the
// machine's clock: an edge at machine time t falls on sample
// (t - start) x rate / 1 s. The edges are as hard as the speaker's. The
// file's header is brought up to date after every change, so that even a
// recording cut off by a crash reads as a valid file up to its last edge.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/sound/tone_synth.h"
#include "pc/speaker.h"

namespace host {

class WavRecorder final : public pc::SpeakerOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr int16_t kLevel = 8192;  // a quarter of full scale

  // Creates `path` and records from `start_us` of the machine's clock.
  WavRecorder(const std::string& path, uint64_t start_us);
  ~WavRecorder() override;
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // The file is open and takes samples.
  bool ok() const { return file_ != nullptr; }
  // The file could not be created or written; error() says why.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The file reached the largest size a WAV file can describe: the rest of
  // the run is not recorded.
  bool full() const { return full_; }

  void speaker_changed(uint64_t t_us, double hz) override;
  // Records up to `end_us` and closes the file.
  void close(uint64_t end_us);

 private:
  void record_until(uint64_t t_us);
  void write_header();
  void fail(const char* what);

  std::string path_;
  uint64_t start_us_;
  FILE* file_ = nullptr;
  ToneSynth synth_;
  uint64_t samples_ = 0;  // written so far
  bool full_ = false;
  bool sparse_ = false;  // a regular file: silence is left to the file system
  std::string error_;
};

}  // namespace host
