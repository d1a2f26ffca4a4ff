#include <gtest/gtest.h>

#include "command/radio_state.h"
#include "sim/civ_sim.h"
#include "support/sim_fixture.h"

namespace {

using testing_support::SimRadioTest;
using Bytes = std::vector<uint8_t>;

class CivTest : public SimRadioTest {};

TEST_F(CivTest, BatchFreqAndModeTuneTheRadio) {
  EXPECT_EQ(run_program({"FREQ=14.250.00", "MODE=USB"}), 0) << output_.text();
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  EXPECT_EQ(output_.text(), "");
}

}  // namespace
