/*
 * Puts a simulated radio behind COM1 for a test and runs the program's main loop up to a
 * condition. Selecting a model closes the open port, swaps the simulation and copies the model's
 * line settings into the station before the port is opened again with them. The loop runner
 * borrows the control port's output hook to look at the condition and leaves the loop by an
 * exception.
 */
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include "control/control_port.h"
#include "core/main_loop.h"
#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/uart.h"
#include "serial/serial.h"
#include "state/station.h"

namespace testing_support {

SimRadioTest::SimRadioTest() { use_radio("IC-271"); }

SimRadioTest::~SimRadioTest() {
  // The order matters: the port closes while its radio still exists, and COM1 lets go of its raw
  // pointer before the radio is destroyed.
  if (station().radio.port != nullptr) serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  machine().com(0).set_backend(nullptr);
  radio_.reset();
}

void SimRadioTest::use_radio(const std::string& model, bool open) {
  if (station().radio.port != nullptr) serial_close(station(), station().radio.port);
  station().radio.port = nullptr;
  int code = find_radio_model(station(), model.c_str());
  EXPECT_GE(code, 0) << model;
  station().settings.radio_code = static_cast<uint16_t>(code);
  const FamilyTraits& family = family_traits(station().settings.radio_code);
  station().settings.baud_divisor = family.baud_divisor;
  station().settings.serial_options = family.serial_options;
  // Assigning radio_ below destroys the previous radio, so COM1 must drop its pointer to it first.
  machine().com(0).set_backend(nullptr);
  radio_ = sim::make_sim_radio(machine(), station().settings.radio_code);
  EXPECT_NE(radio_, nullptr) << model;
  if (radio_ == nullptr) return;
  machine().com(0).set_backend(radio_.get());
  if (open) {
    station().radio.port =
        serial_open(station(), station().settings.port_address, station().settings.port_irq, station().settings.baud_divisor, station().settings.serial_options, 2048);
  }
}

std::vector<uint8_t> SimRadioTest::take_heard() {
  std::vector<uint8_t> h = radio_->heard();
  radio_->clear_heard();
  return h;
}

void SimRadioTest::run_main_loop_until(std::function<bool()> done, uint64_t ms,
                                       std::function<void(bool between_passes)> on_output) {
  struct Done {};
  // The hook is a plain function pointer and its lambda can capture nothing, so the callbacks
  // reach it through statics.
  static std::function<bool()> check;
  static std::function<void(bool)> each;
  check = std::move(done);
  each = std::move(on_output);
  void (*saved)(bool) = control::output_hook.get();
  control::output_hook = [](bool between_passes) {
    if (each) each(between_passes);
    if (between_passes && check()) throw Done{};
  };
  machine().set_time_limit(machine().now_us() + ms * 1000);
  try {
    run_main_loop(station());
  } catch (const Done&) {
  } catch (const pc::TimeLimitReached&) {
    ADD_FAILURE() << "the main loop did not get there in time";
  }
  control::output_hook = saved;
  each = nullptr;
  // Replaces this run's limit with one an hour of station time ahead, so that later waits in the
  // same test do not run into it.
  machine().set_time_limit(machine().now_us() + 3600ULL * 1000000ULL);
}

}  // namespace testing_support
