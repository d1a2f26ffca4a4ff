// A fresh program on a machine of its own that shows nothing and prints
// nowhere, the one machine while it lives: what the in-process benchmarks
// run the program on.
#pragma once
#include <memory>

#include "pc/machine.h"
#include "state/state_reset.h"
#include "state/station.h"

struct BenchMachine {
  explicit BenchMachine(std::unique_ptr<pc::Clock> clock) : machine(std::move(clock)) {
    pc::set_machine(&machine);
    state::reset_program_state();
    machine.set_display(&display);
    machine.dos().set_output(&sink);
  }
  ~BenchMachine() {
    machine.set_display(nullptr);
    pc::set_machine(nullptr);
  }
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;

  pc::NullDisplay display;
  pc::NullSink sink;
  pc::Machine machine;
  Station station{machine};
};
