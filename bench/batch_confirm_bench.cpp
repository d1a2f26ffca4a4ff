// What a batch run costs as a script sees it: the whole program (TOVRIL_COM1=sim
// tovril RADIO=<model> <commands>, exec to exit) with the end-of-run check and
// with --no-verify, per family, on the real clock, beside the process's own
// start-up (a run of --version); and the checked FREQ run in this process on
// the real clock, which against its station time (bench/wire_speed_bench)
// is what the host's late wake-ups add. Arguments: the runs per figure (5),
// and a model to run alone.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/startup.h"
#include "host/system/real_clock.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"
#include "state/catalogue.h"
#include "bench_machine.h"
#include "whole_run.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The program with these commands in this process, on the real clock, with
// the model's simulated radio on COM1; its time in ms.
double in_process_ms(const char* model, const std::vector<std::string>& commands) {
  BenchMachine bench(std::make_unique<pc::RealClock>());
  pc::Machine& machine = bench.machine;
  std::unique_ptr<sim::SimRadio> radio = sim::make_sim_radio(machine, static_cast<uint16_t>(find_radio_model(bench.station, model)));
  machine.com(0).set_backend(radio.get());
  uint64_t t0 = machine.now_us();
  try {
    program_main(bench.station, commands);
  } catch (const pc::ProgramExit&) {
  }
  double ms = static_cast<double>(machine.now_us() - t0) / 1000.0;
  machine.com(0).set_backend(nullptr);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const char* only = argc > 2 ? argv[2] : nullptr;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  std::string binary = (self.parent_path() / "tovril").string();
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tovril-confirm-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<double> start_up;
  for (int i = 0; i < runs; ++i) start_up.push_back(run_ms(binary, dir, {"--version"}));
  std::printf("median of %d runs, ms from exec to exit, checked / --no-verify; start-up (--version) %.1f ms\n", runs,
              median(start_up));
  const std::vector<std::vector<std::string>> batches = {
      {"FREQ=14.250.00"}, {"FREQ=14.250.00", "MODE=USB"}, {"MEMO=5"}};
  std::printf("%-9s %15s %15s %15s %12s\n", "model", "FREQ", "FREQ+MODE", "MEMO", "in process");
  for (const char* model : {"IC-271", "TS-440", "FT-747", "FT-757", "FT-990", "Paragon"}) {
    if (only != nullptr && std::strcmp(only, model) != 0) continue;
    std::printf("%-9s", model);
    for (const std::vector<std::string>& commands : batches) {
      std::vector<std::string> args = {std::string("RADIO=") + model};
      args.insert(args.end(), commands.begin(), commands.end());
      std::vector<std::string> unchecked = args;
      unchecked.insert(unchecked.begin(), "--no-verify");
      std::vector<double> with, without;
      for (int i = 0; i < runs; ++i) {
        with.push_back(run_ms(binary, dir, args));
        without.push_back(run_ms(binary, dir, unchecked));
      }
      std::printf(" %7.0f / %5.0f", median(with), median(without));
    }
    std::vector<double> inside;
    for (int i = 0; i < runs; ++i)
      inside.push_back(in_process_ms(model, {std::string("RADIO=") + model, "FREQ=14.250.00"}));
    std::printf(" %12.1f\n", median(inside));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
