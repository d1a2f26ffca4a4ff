// The speaker through the sound card: how soon a tone reaches the audio
// device, and what sending Morse costs. On the real clock, with the `sdl`
// binding's SdlSpeaker: for each SDL audio driver named on the command line
// (default: dummy, disk, and the machine's own device when one opens),
//  - latency: tone_on at a random moment, then the time until SDL's audio
//    thread hands the device the buffer that holds the tone's first
//    sample: for a tone 0.3 to 1.0 s after the last (the device still
//    open), and for one 2.0 to 2.5 s after it (the device closed since,
//    opened by the tone);
//  - CPU: process CPU time (every thread) while send_morse sends a text of
//    about 30 s at speed 20, against the same text with no sound bound, and
//    with no SDL in the process at all; and over 10 s of silence once the
//    device has closed.
// Each driver runs in a child process of its own, since SDL keeps the
// driver it started with.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/sound/sdl_speaker.h"
#include "host/system/real_clock.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "state/state_reset.h"
#include "state/station.h"
#include "timekeeping/morse.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "PARIS " is 50 dots: 2.75 s at speed 20; eleven of them about 30 s.
std::string text_of(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += "PARIS ";
  return text;
}

struct Cost {
  double wall_s, cpu_s;
};

Cost send_text(Station& station, const std::string& text) {
  double w0 = wall_seconds(), c0 = cpu_seconds();
  send_morse(station, text.c_str(), kMorseSpeed);
  return {wall_seconds() - w0, cpu_seconds() - c0};
}

int measure(const char* driver, int trials, int words) {
  pc::Machine machine(std::make_unique<pc::RealClock>());
  pc::set_machine(&machine);
  Station station(machine);
  state::reset_program_state();
  delay_ms(machine, 0);

  host::SdlSpeaker speaker(machine.clock());
  if (!speaker.ok()) {
    std::printf("  %-8s no device opens: %s\n", driver, speaker.error().c_str());
    pc::set_machine(nullptr);
    return 1;
  }
  machine.speaker().set_output(&speaker);

  // The moment the tone was turned on, and when its first sample was handed over.
  std::atomic<uint64_t> tone_at{0};
  std::atomic<uint64_t> handed_after{0};
  speaker.set_monitor([&](const host::SdlSpeaker::Buffer& b) {
    uint64_t t = tone_at.load();
    if (t == 0 || handed_after.load() != 0) return;
    for (size_t i = 0; i < b.count; ++i) {
      if (b.samples[i] != 0) {
        handed_after.store(b.handed_us - t);
        return;
      }
    }
  });

  std::mt19937 random(11);
  // Tones apart as an operator's keys come (the device still open), and as
  // the alarms come (the device closed in between).
  struct Kind {
    const char* name;
    std::uniform_int_distribution<int> pause_ms;
    std::vector<double> latency_ms;
  } kinds[] = {{"device open", std::uniform_int_distribution<int>(300, 1000), {}},
               {"opening it", std::uniform_int_distribution<int>(2000, 2500), {}}};
  for (Kind& kind : kinds) {
    for (int i = 0; i < trials; ++i) {
      delay_ms(machine, static_cast<int16_t>(kind.pause_ms(random)));
      handed_after.store(0);
      tone_at.store(machine.now_us());
      tone_on(station, kMorseToneHz);
      delay_ms(machine, 55);
      tone_off(station);
      delay_ms(machine, 100);
      if (handed_after.load() != 0) kind.latency_ms.push_back(handed_after.load() / 1000.0);
      tone_at.store(0);
    }
    std::sort(kind.latency_ms.begin(), kind.latency_ms.end());
  }

  std::string text = text_of(words);
  Cost with_sound = send_text(station, text);
  machine.speaker().set_output(nullptr);
  Cost silent = send_text(station, text);
  machine.speaker().set_output(&speaker);
  delay_ms(machine, 2000);  // the device closes
  double w0 = wall_seconds(), c0 = cpu_seconds();
  delay_ms(machine, 10000);
  Cost idle{wall_seconds() - w0, cpu_seconds() - c0};
  machine.speaker().set_output(nullptr);

  double buffer_ms = speaker.buffer_samples() * 1000.0 / speaker.rate();
  std::printf("  %-8s (%s, %d Hz, buffers of %d samples = %.1f ms)\n", driver, speaker.driver().c_str(), speaker.rate(),
              speaker.buffer_samples(), buffer_ms);
  for (const Kind& kind : kinds) {
    if (kind.latency_ms.empty()) {
      std::printf("           tone_on to the device, %s: no tone reached it\n", kind.name);
      continue;
    }
    std::printf(
        "           tone_on to the device, %s: median %.1f ms, max %.1f ms over %zu tones"
        " (designed: %.1f ms, and the opening; the device plays it about a buffer later)\n",
        kind.name, kind.latency_ms[kind.latency_ms.size() / 2], kind.latency_ms.back(), kind.latency_ms.size(),
        speaker.render_delay_us() / 1000.0);
  }
  std::printf(
      "           sending %.1f s of Morse: %.2f%% of a core with the sound card, %.2f%% with the speaker unbound\n",
      with_sound.wall_s, 100 * with_sound.cpu_s / with_sound.wall_s, 100 * silent.cpu_s / silent.wall_s);
  std::printf("           %.1f s of silence, the device closed: %.2f%% of a core\n", idle.wall_s,
              100 * idle.cpu_s / idle.wall_s);
  pc::set_machine(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Usage: morse_audio_bench [--trials=N] [--words=N] [DRIVER...]
  std::vector<std::string> drivers;
  int trials = 40, words = 11;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--trials=", 0) == 0) {
      trials = std::atoi(a.c_str() + 9);
    } else if (a.rfind("--words=", 0) == 0) {
      words = std::atoi(a.c_str() + 8);
    } else {
      drivers.push_back(a);
    }
  }
  if (drivers.empty()) drivers = {"dummy", "disk", "default"};
  std::printf("Morse through SDL audio, real clock\n");
  {
    // The program alone: no SDL in this process.
    pc::Machine machine(std::make_unique<pc::RealClock>());
    pc::set_machine(&machine);
    Station station(machine);
    state::reset_program_state();
    delay_ms(machine, 0);
    Cost alone = send_text(station, text_of(words));
    std::printf("  sending %.1f s of Morse with no sound card open: %.2f%% of a core\n", alone.wall_s,
                100 * alone.cpu_s / alone.wall_s);
    pc::set_machine(nullptr);
  }
  for (const std::string& d : drivers) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      if (d != "default") setenv("SDL_AUDIODRIVER", d.c_str(), 1);
      if (d == "disk") setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
      int status = measure(d.c_str(), trials, words);
      std::fflush(stdout);
      std::_Exit(status);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
  }
  return 0;
}
