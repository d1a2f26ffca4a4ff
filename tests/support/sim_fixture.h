// A program test with a simulated radio on COM1: the radio of the model
// given (IC-271 unless told), the port opened as start-up opens it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/sim_radio.h"
#include "support/program_fixture.h"

namespace testing_support {

class SimRadioTest : public ProgramTest {
 protected:
  SimRadioTest();
  ~SimRadioTest() override;

  // Selects the model (as RADIO= does, without the command) and puts a
  // fresh simulated radio of it on COM1; opens the port when `open`.
  void use_radio(const std::string& model, bool open = true);
  sim::SimRadio& radio() { return *radio_; }
  // The bytes the program has put on the line since the last call.
  std::vector<uint8_t> take_heard();
  // Runs the main loop until `done` holds, checked whenever the control
  // port's sessions may have new output between two passes, so that the
  // loop stops between passes and never inside a poll or a command; at
  // most `ms` of station time. `on_output`, when given, is called first at
  // each such moment, inside waits as well (as the host's front ends are).
  void run_main_loop_until(std::function<bool()> done, uint64_t ms,
                           std::function<void(bool between_passes)> on_output = {});

 private:
  std::unique_ptr<sim::SimRadio> radio_;
};

}  // namespace testing_support
