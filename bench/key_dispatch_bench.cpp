// How soon the main screen handles a key, and what dispatching it costs.
// The whole program runs interactively on the virtual clock against the
// simulated IC-271: a key pressed at a random moment waits in the BIOS
// buffer until the main loop next looks (at worst one status poll, about
// half a second of station time), and the work of dispatching it is host
// CPU time, measured here with every wait of the protocols taking none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "state/settings.h"
#include "core/startup.h"
#include "bench_machine.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"
#include "state/station.h"

namespace {

struct Run {
  double host_ms;
  std::vector<double> waits_ms;  // station time from press to the loop taking the key
};

// Runs the program for `keys` moments one every 1.3 to 2.3 s of station
// time, at each a press of `scan` (an extended key) when `press`, then ESC.
Run run(int keys, uint8_t scan, bool press) {
  BenchMachine bench(std::make_unique<pc::VirtualClock>());
  pc::Machine& machine = bench.machine;
  machine.dos().set_wall_clock(1797768000);
  std::unique_ptr<sim::SimRadio> radio = sim::make_sim_radio(machine, bench.station.settings.radio_code);
  machine.com(0).set_backend(radio.get());

  Run result{};
  std::mt19937 random(7);
  std::uniform_int_distribution<uint64_t> phase(0, 1000000);
  std::vector<uint64_t> pressed;
  uint64_t t = 2000000;
  for (int i = 0; i <= keys; ++i) {
    t += 1300000 + phase(random);
    bool last = i == keys;
    if (!press && !last) continue;
    machine.schedule_at(t, [&machine, &pressed, scan, last] {
      pressed.push_back(machine.now_us());
      machine.keyboard().push(last ? pc::Keystroke{27, 0x01} : pc::Keystroke{0, scan});
    });
  }
  // The moment each key leaves the buffer, seen from a 1 ms watch.
  size_t taken = 0;
  std::function<void()> watch = [&] {
    if (taken < pressed.size() && machine.keyboard().empty()) {
      result.waits_ms.push_back(static_cast<double>(machine.now_us() - pressed[taken]) / 1000.0);
      ++taken;
    }
    machine.schedule_in(1000, watch);
  };
  machine.schedule_in(1000, watch);

  auto t0 = std::chrono::steady_clock::now();
  program_main(bench.station, {});
  result.host_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  machine.com(0).set_backend(nullptr);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int keys = argc > 1 ? std::atoi(argv[1]) : 200;
  struct Key {
    const char* name;
    uint8_t scan;
  };
  const Key tested[] = {{"Up (a FREQ command)", 0x48}, {"F4 (a VFO command)", 0x3E}, {"F9 (a bell)", 0x43}};
  std::printf("main screen on the virtual clock, simulated IC-271, %d presses per key\n", keys);
  // The same station time with no key pressed: what the idle passes cost.
  Run idle = run(keys, 0, false);
  for (const Key& k : tested) {
    Run r = run(keys, k.scan, true);
    std::vector<double> w(r.waits_ms.begin(), r.waits_ms.end() - 1);  // without the final ESC
    std::sort(w.begin(), w.end());
    double dispatch_ms = (r.host_ms - idle.host_ms) / keys;
    std::printf(
        "  %-20s waits for the loop: median %4.0f ms, max %4.0f ms of station time;"
        " dispatching costs %.3f ms of host time\n",
        k.name, w[w.size() / 2], w.back(), dispatch_ms);
  }
  return 0;
}
