// A program test with a simulated radio on COM1: the radio of the model
// given (IC-271 unless told), the port opened as start-up opens it.
#pragma once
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

 private:
  std::unique_ptr<sim::SimRadio> radio_;
};

}  // namespace testing_support
