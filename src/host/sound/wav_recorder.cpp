/*
 * Speaker edges become PCM lazily: an edge first renders the stretch since the last one with the
 * tone still set, then switches the synth. The sample count also gives the file position, so it
 * can run ahead over silence that gets its length on disk only at the next header update. An error
 * closes the file and nulls its pointer, after which later edges and close leave it alone.
 */
#include "host/sound/wav_recorder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "host/system/files.h"

namespace host {

namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;
// The RIFF size field (32 bits) counts everything after itself: 36 header
// bytes and the data.
constexpr uint64_t kMaxSamples = (0xFFFFFFFFull - (kHeaderBytes - 8)) / kBytesPerSample;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

WavRecorder::WavRecorder(const std::string& path, uint64_t start_us)
    : path_(path), start_us_(start_us), synth_(kRate, 0, kLevel) {
  file_ = open_output_file(path, false, error_);
  if (file_ == nullptr) return;
  struct stat st {};
  sparse_ = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
  write_header();
}

// The end time is worked back from the samples already counted and rounds down, so closing here
// adds none: 1 sample gives 20 us, which record_until turns into a target of 0.
WavRecorder::~WavRecorder() { close(start_us_ + samples_ * 1000000 / kRate); }

void WavRecorder::speaker_changed(uint64_t t_us, double hz) {
  record_until(t_us);
  synth_.set_tone(hz);
  if (file_ != nullptr) write_header();
}

void WavRecorder::close(uint64_t end_us) {
  if (file_ == nullptr) return;
  record_until(end_us);
  if (file_ == nullptr) return;
  write_header();
  if (std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
  file_ = nullptr;
}

void WavRecorder::record_until(uint64_t t_us) {
  if (file_ == nullptr || t_us <= start_us_) return;
  // Counted from the start, not from the last edge, so rounding down does not add up: 1000 us and
  // 1010 us both give 48.
  uint64_t target = std::min((t_us - start_us_) * kRate / 1000000, kMaxSamples);
  if (target >= kMaxSamples) full_ = true;
  std::array<int16_t, 4096> block;
  std::array<uint8_t, 4096 * kBytesPerSample> bytes;
  while (samples_ < target) {
    // After a tone has sounded the envelope is still 1, so one block of zeros is rendered before
    // the synth turns quiet.
    if (sparse_ && synth_.quiet()) {
      // Silence is not written: the file is extended over it when the
      // header is written, and reads as zeros (a sparse file where the file
      // system allows). Hours of an idle display cost neither time nor disk.
      samples_ = target;
      break;
    }
    // write_header leaves the position just behind the header.
    if (std::fseek(file_, static_cast<long>(kHeaderBytes + samples_ * kBytesPerSample), SEEK_SET) != 0) {
      fail("seek");
      return;
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), target - samples_));
    synth_.render(block.data(), n);
    for (size_t i = 0; i < n; ++i) put16(&bytes[i * 2], static_cast<uint16_t>(block[i]));
    if (std::fwrite(bytes.data(), kBytesPerSample, n, file_) != n) {
      fail("write");
      return;
    }
    samples_ += n;
  }
}

void WavRecorder::write_header() {
  uint32_t data = static_cast<uint32_t>(samples_ * kBytesPerSample);
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, kHeaderBytes - 8 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);  // size of the format chunk
  put16(h + 20, 1);   // PCM
  put16(h + 22, 1);   // mono
  put32(h + 24, kRate);
  put32(h + 28, kRate * kBytesPerSample);
  put16(h + 32, kBytesPerSample);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
  // Buffered samples go out before the length is set; the last flush hands the header to the
  // system at once.
  if (std::fflush(file_) != 0 || (sparse_ && ftruncate(fileno(file_), static_cast<off_t>(kHeaderBytes + data)) != 0) ||
      std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h ||
      std::fflush(file_) != 0) {
    fail("write");
  }
}

void WavRecorder::fail(const char* what) {
  // errno is read before fclose can change it.
  error_ = std::string(what) + ": " + std::strerror(errno);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host
