// What the end-of-run check costs: the whole program in batch operation
// (TOVRIL_COM1=sim tovril RADIO=<model> FREQ=14.250.00 MODE=USB, start to
// exit) with the check and with --no-verify, per family, on the real clock.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "whole_run.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  std::string binary = (self.parent_path() / "tovril").string();
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tovril-confirm-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::printf("median of %d runs, ms from start to exit\n", runs);
  std::printf("%-9s %10s %12s %8s\n", "model", "checked", "--no-verify", "check");
  for (const char* model : {"IC-271", "TS-440", "FT-747", "FT-1000", "Paragon"}) {
    std::vector<std::string> args = {std::string("RADIO=") + model, "FREQ=14.250.00", "MODE=USB"};
    std::vector<std::string> unchecked = args;
    unchecked.insert(unchecked.begin(), "--no-verify");
    std::vector<double> with, without;
    for (int i = 0; i < runs; ++i) {
      with.push_back(run_ms(binary, dir, args));
      without.push_back(run_ms(binary, dir, unchecked));
    }
    double a = median(with), b = median(without);
    std::printf("%-9s %10.0f %12.0f %8.0f\n", model, a, b, a - b);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
