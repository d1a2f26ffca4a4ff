// The host's speaker bindings: the WAV recorder measured from its samples
// alone, the choice made by TOVRIL_AUDIO, and the stream a sound card is fed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/sound/audio.h"
#include "host/sound/sdl_speaker.h"
#include "host/sound/tone_stream.h"
#include "host/sound/tone_synth.h"
#include "host/sound/wav_recorder.h"
#include "host/system/real_clock.h"
#include "support/bounded.h"
#include "support/program_fixture.h"
#include "timekeeping/morse.h"

namespace {

struct Wav {
  bool valid = false;
  int rate = 0;
  std::vector<int16_t> samples;
};

uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Reads a 16-bit mono PCM WAV file whose sizes agree with its length.
Wav read_wav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0)
    return w;
  if (le32(b, 4) != b.size() - 8 || le32(b, 40) != b.size() - 44) return w;
  if (le32(b, 16) != 16 || le16(b, 20) != 1 || le16(b, 22) != 1 || le16(b, 34) != 16) return w;
  w.rate = static_cast<int>(le32(b, 24));
  if (le32(b, 28) != static_cast<uint32_t>(w.rate) * 2 || le16(b, 32) != 2) return w;
  for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<int16_t>(le16(b, i)));
  w.valid = true;
  return w;
}

// Runs of sound (samples not 0) and of silence, in samples.
struct Stretch {
  bool sound;
  size_t start, length;
};
std::vector<Stretch> stretches(const std::vector<int16_t>& s) {
  std::vector<Stretch> out;
  for (size_t i = 0; i < s.size(); ++i) {
    bool sound = s[i] != 0;
    if (out.empty() || out.back().sound != sound) out.push_back({sound, i, 0});
    ++out.back().length;
  }
  return out;
}

// The frequency of a square wave from its sign changes: half a cycle from
// each change to the next, over every tone.
double frequency(const std::vector<int16_t>& s, const std::vector<Stretch>& parts, int rate) {
  double cycles = 0, samples = 0;
  for (const Stretch& r : parts) {
    if (!r.sound) continue;
    std::vector<size_t> changes;
    for (size_t i = r.start + 1; i < r.start + r.length; ++i) {
      if ((s[i] > 0) != (s[i - 1] > 0)) changes.push_back(i);
    }
    if (changes.size() < 3) continue;
    cycles += (changes.size() - 1) / 2.0;
    samples += static_cast<double>(changes.back() - changes.front());
  }
  return samples == 0 ? 0 : cycles * rate / samples;
}

class AudioBindingTest : public testing_support::ProgramTest {
 protected:
  std::unique_ptr<host::AudioBinding> bind(const std::string& value) {
    return std::make_unique<host::AudioBinding>(
        machine(),
        [value](const std::string& name) -> std::optional<std::string> {
          if (name == "TOVRIL_AUDIO") return value;
          return std::nullopt;
        },
        [this](const std::string& line) { told.push_back(line); });
  }
  std::vector<std::string> told;
};

TEST_F(AudioBindingTest, SosRecordedAtSpeed20MeasuresExactFromTheSamplesAlone) {
  std::filesystem::path path = dir() / "sos.wav";
  auto audio = bind("wav:" + path.string());
  machine().wait_us(120000);
  send_morse(station(), "SOS", 20);
  audio.reset();
  EXPECT_EQ(told, std::vector<std::string>{});

  Wav wav = read_wav(path);
  ASSERT_TRUE(wav.valid);
  const double ms = wav.rate / 1000.0;
  std::vector<Stretch> parts = stretches(wav.samples);
  ASSERT_EQ(parts.size(), 19u) << "leading silence, then 9 tones and the 9 gaps after them";
  EXPECT_FALSE(parts[0].sound);
  EXPECT_EQ(parts[0].length / ms, 120);
  std::vector<double> tones, gaps;
  for (size_t i = 1; i < parts.size(); ++i) (parts[i].sound ? tones : gaps).push_back(parts[i].length / ms);
  EXPECT_EQ(tones, (std::vector<double>{55, 55, 55, 165, 165, 165, 55, 55, 55}));
  EXPECT_EQ(gaps, (std::vector<double>{55, 55, 220, 55, 55, 220, 55, 55, 220}));
  EXPECT_EQ((wav.samples.size() - parts[1].start) / ms, 1815) << "first edge to the end of the last gap";
  EXPECT_NEAR(frequency(wav.samples, parts, wav.rate), 730, 1);
}

TEST_F(AudioBindingTest, RecordingIsAValidFileAfterEveryEdgeAndEndsWhereTheMachineStopped) {
  std::filesystem::path path = dir() / "edge.wav";
  auto audio = bind("wav:" + path.string());
  machine().wait_us(10000);
  tone_on(station(), 730);
  machine().wait_us(30000);
  tone_off(station());
  Wav open = read_wav(path);
  ASSERT_TRUE(open.valid) << "while the program still runs";
  EXPECT_EQ(open.samples.size(), 40u * 48);
  machine().wait_us(500000);
  audio.reset();
  Wav closed = read_wav(path);
  ASSERT_TRUE(closed.valid);
  EXPECT_EQ(closed.samples.size(), 540u * 48);
  EXPECT_EQ(machine().speaker().output(), nullptr);
}

TEST_F(AudioBindingTest, AFileThatTakesNoSamplesIsSaidOnceWithItsReasonAndTheProgramCarriesOn) {
  // A file that may not grow past its header (a full disk, a quota), in a
  // process of its own: the header goes down, every sample fails.
  std::string path = (dir() / "limited.wav").string();
  std::optional<int> result = testing_support::run_bounded(
      [&] {
        rlimit limit{100, 100};
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        auto audio = bind("wav:" + path);
        if (machine().speaker().output() == nullptr) return 11;
        for (int i = 0; i < 3; ++i) send_morse(station(), "E", 20);
        audio.reset();
        if (told.size() != 1) return 12;
        if (told[0].rfind("tovril: " + path + ": write: ", 0) != 0) return 13;
        return told[0].find(std::strerror(EFBIG)) != std::string::npos ? 0 : 14;
      },
      10000);
  EXPECT_EQ(result, 0);
}

TEST_F(AudioBindingTest, NoneAndUnusableChoicesLeaveTheSpeakerUnboundWithOneLineAtMost) {
  const std::string fifo = (dir() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  struct Case {
    std::string value;
    std::vector<std::string> parts;  // what its one line says; none: nothing said
  } cases[] = {
      {"none", {}},
      {"beeper", {"tovril: TOVRIL_AUDIO=beeper: not sdl, wav:PATH or none; Morse stays silent\n"}},
      {"wav:", {"tovril: TOVRIL_AUDIO=wav: names no file; Morse stays silent\n"}},
      {"wav:" + (dir() / "no-such-folder" / "x.wav").string(), {"no-such-folder", "Morse stays silent"}},
      // Never waited for, never written to: no FIFO, device or folder.
      {"wav:" + fifo, {fifo + ": a FIFO with no reader", "Morse stays silent"}},
      {"wav:/dev/full", {"/dev/full: not a regular file or a terminal", "Morse stays silent"}},
      {"wav:" + dir().string(), {dir().string(), "Morse stays silent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    told.clear();
    std::optional<int> bound = testing_support::run_bounded(
        [&] {
          auto audio = bind(c.value);
          return machine().speaker().output() == nullptr ? 0 : 1;
        },
        10000);
    ASSERT_EQ(bound, 0) << "the speaker was bound, or the start waited";
    auto audio = bind(c.value);
    if (c.parts.empty()) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    for (const std::string& part : c.parts) EXPECT_NE(told[0].find(part), std::string::npos) << told[0];
    send_morse(station(), "E", 20);
  }
}

// SDL's dummy driver stands in for a sound card: samples flow through the
// whole binding, and the device closes cleanly (under the sanitizers too).
TEST(SdlSpeakerTest, HandsTheToneToTheDeviceInTheBuffersItAsksFor) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pc::RealClock clock;
  host::SdlSpeaker speaker(clock);
  ASSERT_TRUE(speaker.ok()) << speaker.error();
  EXPECT_EQ(speaker.rate(), host::SdlSpeaker::kRate);
  EXPECT_EQ(speaker.buffer_samples(), host::SdlSpeaker::kBufferSamples);
  std::mutex mutex;
  std::condition_variable changed;
  size_t sounding = 0, wrong_size = 0;
  speaker.set_monitor([&](const host::SdlSpeaker::Buffer& b) {
    std::lock_guard<std::mutex> lock(mutex);
    if (b.count != static_cast<size_t>(host::SdlSpeaker::kBufferSamples)) ++wrong_size;
    for (size_t i = 0; i < b.count; ++i) sounding += b.samples[i] != 0;
    changed.notify_all();
  });
  speaker.speaker_changed(clock.now_us(), 730);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // A generous bound: the samples come within milliseconds.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return sounding >= 48 * 20; });
    EXPECT_GE(sounding, 48u * 20);
    EXPECT_EQ(wrong_size, 0u);
  }
  speaker.speaker_changed(clock.now_us(), 0);
  speaker.set_monitor(nullptr);
}

// The sound device is open only while the speaker sounds: an open device
// wakes SDL's audio thread for every buffer, which an idle display pays for.
// A tone opens it, and it closes once the speaker has been silent a while.
TEST(SdlSpeakerTest, TheDeviceIsOpenOnlyWhileTheSpeakerSounds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pc::RealClock clock;
  host::SdlSpeaker speaker(clock, host::SdlSpeaker::kLibrary, 100000);
  ASSERT_TRUE(speaker.ok()) << speaker.error();
  EXPECT_FALSE(speaker.device_open()) << "tried at start, then closed";
  speaker.speaker_changed(clock.now_us(), 0);
  std::mutex mutex;
  std::condition_variable changed;
  size_t sounding = 0;
  speaker.set_monitor([&](const host::SdlSpeaker::Buffer& b) {
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < b.count; ++i) sounding += b.samples[i] != 0;
    changed.notify_all();
  });
  // A generous bound on each: the device opens and closes within milliseconds.
  auto eventually = [](const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) usleep(2000);
    return done();
  };
  EXPECT_FALSE(speaker.device_open()) << "silence opens nothing";
  for (int tone = 0; tone < 2; ++tone) {
    SCOPED_TRACE(tone);
    {
      std::unique_lock<std::mutex> lock(mutex);
      sounding = 0;
    }
    speaker.speaker_changed(clock.now_us(), 730);
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return sounding >= 48 * 20; });
      EXPECT_GE(sounding, 48u * 20);
    }
    EXPECT_TRUE(speaker.device_open());
    speaker.speaker_changed(clock.now_us(), 0);
    EXPECT_TRUE(eventually([&] { return !speaker.device_open(); })) << "closed after the silence";
  }
  speaker.set_monitor(nullptr);
}

// Without SDL2 (not installed, or a library that lacks one of its
// functions) no device opens and the reason is the dynamic linker's; what
// the binding is asked afterwards never reaches the library.
TEST(SdlSpeakerTest, ALibraryThatCannotBeLoadedOpensNoDeviceAndSaysWhy) {
  struct Case {
    const char* library;
    std::string reason;
  } cases[] = {
      {"libtovril-no-such.so.0", "libtovril-no-such.so.0: cannot open shared object file"},
      {"libm.so.6", "undefined symbol: SDL_SetHint"},
  };
  pc::RealClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    host::SdlSpeaker speaker(clock, c.library);
    EXPECT_FALSE(speaker.ok());
    EXPECT_NE(speaker.error().find(c.reason), std::string::npos) << speaker.error();
    EXPECT_EQ(speaker.driver(), "");
    speaker.speaker_changed(clock.now_us(), 730);
  }
}

// ---- the stream a sound card is fed

constexpr int kRate = 48000;
constexpr uint64_t kDelayUs = 8000;

struct Fed {
  std::vector<int16_t> samples;
  std::vector<uint64_t> asked_us;  // when each buffer was asked for
};

// Feeds `stream` buffers of `n` samples asked for at the times `asked`
// gives for buffer k, running `at` before each.
Fed feed(host::ToneStream& stream, size_t buffers, size_t n, const std::function<uint64_t(size_t)>& asked,
         const std::function<void(uint64_t)>& at) {
  Fed fed;
  std::vector<int16_t> buffer(n);
  for (size_t k = 0; k < buffers; ++k) {
    uint64_t now = asked(k);
    at(now);
    stream.fill(buffer.data(), n, now);
    fed.asked_us.push_back(now);
    fed.samples.insert(fed.samples.end(), buffer.begin(), buffer.end());
  }
  return fed;
}

// The program tells each change at its own time, as the machine's thread does.
std::function<void(uint64_t)> tell(host::ToneStream& stream, std::vector<std::pair<uint64_t, double>> changes) {
  auto left = std::make_shared<std::vector<std::pair<uint64_t, double>>>(std::move(changes));
  return [&stream, left](uint64_t now) {
    while (!left->empty() && left->front().first <= now) {
      stream.push(left->front().first, left->front().second);
      left->erase(left->begin());
    }
  };
}

TEST(ToneStreamTest, ElementLengthsStayExactWhateverTheMomentsTheBuffersAreAskedFor) {
  host::ToneStream stream(kRate, 0, 8192, kDelayUs);
  // Buffers of 256 samples (5.33 ms) asked for up to 2 ms late or early.
  auto asked = [](size_t k) {
    static const int jitter_us[] = {0, 1900, -1500, 700, -1900, 1200, 0, -300};
    return 1000000 + k * 256 * 1000000 / kRate + jitter_us[k % 8];
  };
  auto changes =
      tell(stream, {{1100000, 730}, {1155000, 0}, {1210000, 730}, {1375000, 0}, {1430000, 730}, {1485000, 0}});
  Fed fed = feed(stream, 120, 256, asked, changes);
  std::vector<Stretch> parts = stretches(fed.samples);
  std::vector<size_t> tones, gaps;
  for (size_t i = 1; i < parts.size(); ++i) (parts[i].sound ? tones : gaps).push_back(parts[i].length);
  EXPECT_EQ(tones, (std::vector<size_t>{55 * 48, 165 * 48, 55 * 48}));
  ASSERT_GE(gaps.size(), 2u);
  EXPECT_EQ(gaps[0], 55u * 48);
  EXPECT_EQ(gaps[1], 55u * 48);
  // The first sample of the first tone went out at most the delay after
  // the tone began.
  size_t buffer = parts[1].start / 256;
  EXPECT_LE(fed.asked_us[buffer] - 1100000, kDelayUs);
  EXPECT_GE(fed.asked_us[buffer], 1100000u);
}

TEST(ToneStreamTest, AfterDriftingQuietTimeTheNextToneGoesOutWithinTheDelay) {
  host::ToneStream stream(kRate, 0, 8192, kDelayUs);
  // A device asking 6% fast: 5.33 ms of samples every 5 ms, for 20 s.
  auto asked = [](size_t k) { return 1000000 + k * 5000; };
  const uint64_t t_on = 1000000 + 20000000;
  auto changes = tell(stream, {{t_on, 730}, {t_on + 55000, 0}});
  Fed fed = feed(stream, 4100, 256, asked, changes);
  std::vector<Stretch> parts = stretches(fed.samples);
  ASSERT_GE(parts.size(), 2u);
  ASSERT_TRUE(parts[1].sound);
  uint64_t handed = fed.asked_us[parts[1].start / 256];
  EXPECT_GE(handed, t_on);
  EXPECT_LE(handed - t_on, kDelayUs);
}

TEST(ToneStreamTest, ASlowDeviceKeepsTheGapsOfATextAndCatchesUpInTheNextPause) {
  host::ToneStream stream(kRate, 0, 8192, kDelayUs);
  // 5.33 ms of samples asked for every 5.6 ms: the stream falls behind.
  auto asked = [](size_t k) { return 1000000 + k * 5600; };
  std::vector<std::pair<uint64_t, double>> changes;
  uint64_t t = 1500000;
  for (int i = 0; i < 12; ++i, t += 110000) changes.push_back({t, 730}), changes.push_back({t + 55000, 0});
  const uint64_t later = t + 3000000;
  changes.push_back({later, 730});
  changes.push_back({later + 55000, 0});
  Fed fed = feed(stream, 1000, 256, asked, tell(stream, changes));
  std::vector<Stretch> parts = stretches(fed.samples);
  ASSERT_EQ(parts.size(), 1u + 13 * 2);
  for (size_t i = 1; i <= 25; i += 2) EXPECT_EQ(parts[i].length, 55u * 48) << "tone " << i / 2;
  for (size_t i = 2; i <= 22; i += 2) EXPECT_EQ(parts[i].length, 55u * 48) << "gap " << i / 2;
  uint64_t handed = fed.asked_us[parts[25].start / 256];
  EXPECT_LE(handed - later, kDelayUs) << "the pause set the stream back onto its latency";
}

// The sound card opens at the edge it is to play and asks for its first
// buffer that much later, often more than the stream's latency: the first
// element keeps its length however long the opening took, the gaps of the
// text keep theirs, and the next long pause brings the stream back onto
// its latency. A card opened again later is as exact.
TEST(ToneStreamTest, TheToneThatOpensTheDeviceKeepsItsLengthHoweverLateTheFirstBuffer) {
  // A (.-), a character gap, E; three seconds on, E again.
  const std::vector<std::pair<uint64_t, double>> text{{0, 730},      {55000, 0},   {110000, 730},  {275000, 0},
                                                      {495000, 730}, {550000, 0},  {3550000, 730}, {3605000, 0}};
  for (uint64_t open_us : {2000, 20000, 60000, 200000}) {
    SCOPED_TRACE(open_us);
    host::ToneStream stream(kRate, 0, 8192, kDelayUs);
    for (uint64_t start : {1000000, 9000000}) {
      SCOPED_TRACE(start);
      stream.restart();
      std::vector<std::pair<uint64_t, double>> changes;
      for (const auto& [t, hz] : text) changes.push_back({start + t, hz});
      auto asked = [&](size_t k) { return start + open_us + k * 256 * 1000000 / kRate; };
      Fed fed = feed(stream, 720, 256, asked, tell(stream, changes));
      std::vector<Stretch> parts = stretches(fed.samples);
      std::vector<size_t> tones, gaps;
      for (const Stretch& p : parts) {
        if (p.sound) tones.push_back(p.length);
        else if (!tones.empty()) gaps.push_back(p.length);
      }
      EXPECT_EQ(tones, (std::vector<size_t>{55 * 48, 165 * 48, 55 * 48, 55 * 48}));
      ASSERT_GE(gaps.size(), 2u);
      EXPECT_EQ(gaps[0], 55u * 48);
      EXPECT_EQ(gaps[1], 220u * 48);
      uint64_t handed = fed.asked_us[parts[parts.size() - 2].start / 256];
      EXPECT_GE(handed, start + 3550000);
      EXPECT_LE(handed - (start + 3550000), kDelayUs) << "the pause set the stream back onto its latency";
      EXPECT_TRUE(stream.idle());
    }
  }
}

TEST(ToneStreamTest, AChangeToldTooLateSoundsOnTheNextSampleRatherThanNever) {
  host::ToneStream stream(kRate, 0, 8192, kDelayUs);
  std::vector<int16_t> buffer(480);
  stream.fill(buffer.data(), 480, 100000);  // stands for 92 to 102 ms
  stream.push(95000, 730);
  stream.fill(buffer.data(), 480, 110000);
  EXPECT_NE(buffer[0], 0);
}

TEST(ToneSynthTest, RampRisesAndFallsAlongARaisedCosineAndKeepsTheHalfAmplitudeLength) {
  const int ramp = 144;  // 3 ms at 48 kHz
  host::ToneSynth synth(kRate, ramp, 8000);
  std::vector<int16_t> s(48 * 100);
  synth.set_tone(730);
  synth.render(s.data(), 48 * 55);
  synth.set_tone(0);
  synth.render(s.data() + 48 * 55, s.size() - 48 * 55);
  // From nothing to full level across the ramp, not at once (no click).
  EXPECT_LT(std::abs(s[0]), 10);
  EXPECT_NEAR(std::abs(s[ramp / 2]), 4000, 100);
  EXPECT_EQ(std::abs(s[ramp - 1]), 8000);
  size_t above_half = 0;
  for (int16_t v : s) above_half += std::abs(v) >= 4000;
  EXPECT_NEAR(static_cast<double>(above_half), 48 * 55, 2) << "half-amplitude points a half ramp after each edge";
  EXPECT_TRUE(synth.quiet());
  EXPECT_EQ(s[48 * 55 + ramp], 0) << "silent a ramp after the tone ends";
}

}  // namespace
