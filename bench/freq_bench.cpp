// The batch FREQ command against the simulated IC-271 on the real clock,
// beside the floor the wire and the pacing set: 20 ms pause + 11 bytes at
// 1200 bit/s + 16 ms + the echo (which on a CI-V bus arrives with each
// byte; the line has been quiet since it opened, so the wait for a quiet
// line costs nothing).
// Measured in the process (one command) and as the whole program
// (TOVRIL_COM1=sim tovril --no-verify FREQ=14.250.00, start to exit; the
// end-of-run check is measured by batch_confirm_bench).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "state/audience.h"
#include "command/interpreter.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "host/system/real_clock.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "serial/serial.h"
#include "sim/sim_radio.h"

#include "whole_run.h"
#include "state/station.h"

namespace {

class StderrSink final : public pc::OutputSink {
 public:
  void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

struct Stats {
  double mean, min, max;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()), v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  const double char_ms = 10.0 * 1000.0 / 1200.0;
  // The 16 ms run from the end of the frame's last byte.
  const double floor_ms = 20.0 + 11 * char_ms + 16.0;

  pc::Machine machine(std::make_unique<pc::RealClock>());
  pc::set_machine(&machine);
  StderrSink sink;
  machine.dos().set_output(&sink);
  Station station(machine);
  std::unique_ptr<sim::SimRadio> radio = sim::make_sim_radio(machine, station.settings.radio_code);
  machine.com(0).set_backend(radio.get());
  delay_ms(machine, 0);
  station.radio.port =
      serial_open(station, station.settings.port_address, station.settings.port_irq, station.settings.baud_divisor,
                  station.settings.serial_options, 2048);
  AudienceScope batch(station, Audience::batch);

  std::vector<double> in_process;
  for (int i = 0; i < runs; ++i) {
    radio->set_frequency_hz(7000000);
    uint64_t t0 = machine.now_us();
    execute_command(station, "FREQ=14.250.00");
    in_process.push_back(static_cast<double>(machine.now_us() - t0) / 1000.0);
    if (radio->frequency_hz() != 14250000) std::fprintf(stderr, "run %d: the radio was not tuned\n", i);
    machine.wait_us(100000);  // the radio's answer is over before the next run
  }
  serial_close(station, station.radio.port);
  machine.com(0).set_backend(nullptr);
  radio.reset();
  pc::set_machine(nullptr);

  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::string binary = (self.parent_path() / "tovril").string();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tovril-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<double> whole;
  for (int i = 0; i < runs; ++i) whole.push_back(run_ms(binary, dir, {"--no-verify", "FREQ=14.250.00"}));
  std::filesystem::remove_all(dir);

  Stats a = stats(in_process), b = stats(whole);
  std::printf("batch FREQ=14.250.00 to a simulated IC-271, %d runs, real clock\n", runs);
  std::printf("  floor (20 ms + 11 x %.2f ms + 16 ms, echo with the bytes): %.1f ms\n", char_ms, floor_ms);
  std::printf("  command in process:   mean %.1f  min %.1f  max %.1f ms  (%+.1f ms against the floor)\n", a.mean, a.min,
              a.max, a.mean - floor_ms);
  std::printf(
      "  whole program with --no-verify, exec to exit: mean %.1f  min %.1f  max %.1f ms  (%+.1f ms against the "
      "floor)\n",
      b.mean, b.min, b.max, b.mean - floor_ms);
  return 0;
}
