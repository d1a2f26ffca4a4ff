/*
 * Drives a simulated radio over a simulated serial wire, so that block builders, simulator and
 * status decoders are checked against one another. Command blocks go out through the wire, and the
 * status reply passes through the variant's decoder to become display texts. The YaesuSim cases
 * run once per Variant, each with a fresh fixture, while the steps inside a case build on earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "radio/display_form.h"
#include "radio/yaesu_frames.h"
#include "support/program_fixture.h"
#include "support/sim_wire.h"

namespace {

using testing_support::kLine4800_8N2;
using testing_support::ProgramTest;
using testing_support::SimOnWire;

struct Variant {
  const char* name;
  uint16_t radio_code;
  Reading (*decode)(const uint8_t*, int);
  size_t status_length;
  uint8_t fm_code;
  const char* memory_channel_3;  // channel text for channel 3
};

std::ostream& operator<<(std::ostream& os, const Variant& v) { return os << v.name; }

class YaesuSim : public ProgramTest, public ::testing::WithParamInterface<Variant> {
 protected:
  SimOnWire wire{machine(), GetParam().radio_code, kLine4800_8N2};
  sim::SimRadio& radio() { return *wire.radio; }
  std::vector<uint8_t> send(const yaesu::Block& b) { return wire.send(std::vector<uint8_t>(b.begin(), b.end())); }
  // The length check is non-fatal, so decoding still runs after a mismatch, with the actual byte
  // count.
  StatusTexts status() {
    std::vector<uint8_t> r = send(yaesu::status_request());
    EXPECT_EQ(r.size(), GetParam().status_length);
    return display_form(GetParam().decode(r.data(), static_cast<int>(r.size())));
  }
};

TEST_P(YaesuSim, FollowsTheBlocksAndReportsThemInItsStatus) {
  // Must come first and be fatal, because radio() dereferences this pointer.
  ASSERT_NE(wire.radio, nullptr);
  EXPECT_TRUE(send(yaesu::vfo_block('B')).empty());
  EXPECT_TRUE(send(yaesu::freq_block(Frequency(21305500))).empty());
  EXPECT_TRUE(send(yaesu::mode_block(GetParam().fm_code)).empty());
  EXPECT_EQ(radio().vfo(), 1);
  EXPECT_EQ(radio().frequency_hz(), 21305500u);
  EXPECT_EQ(radio().mode(), sim::Mode::fm);
  StatusTexts t = status();
  // The display stops at tens of hertz: 21305500 Hz shows as 21.305.50.
  EXPECT_STREQ(t.freq, "21.305.50");
  EXPECT_STREQ(t.mode, "FM  ");
  EXPECT_STREQ(t.channel, " VFO-B  ");

  // A still has its starting values, which proves the writes above reached only VFO B.
  send(yaesu::vfo_block('A'));
  t = status();
  EXPECT_STREQ(t.freq, "14.250.00");
  EXPECT_STREQ(t.mode, "USB ");
  EXPECT_STREQ(t.channel, " VFO-A  ");

  send(yaesu::memory_block(3));
  EXPECT_TRUE(radio().memory_mode());
  t = status();
  EXPECT_STREQ(t.freq, "14.070.00");
  EXPECT_STREQ(t.channel, GetParam().memory_channel_3);
}

TEST_P(YaesuSim, IgnoresBlocksItCannotRead) {
  // The opcode is the last of the five bytes; 0x5A fails because its low digit, A, is not decimal.
  send({0x00, 0x5A, 0x42, 0x01, 0x0A});  // not a decimal frequency
  send({0x00, 0x00, 0x00, 0x09, 0x0C});  // no such mode code
  send({0x00, 0x00, 0x00, 0x00, 0x77});  // no such opcode
  EXPECT_EQ(radio().frequency_hz(), 14250000u);
  EXPECT_EQ(radio().mode(), sim::Mode::usb);
  // The block boundary is kept: the next block is understood.
  send(yaesu::freq_block(Frequency(7050000)));
  EXPECT_EQ(radio().frequency_hz(), 7050000u);
}

// Names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Variants, YaesuSim,
                         ::testing::Values(Variant{"FT747", 0x0203, yaesu::decode_ft747, 23, 0x06, "MEMO 3 "},
                                           Variant{"FT757", 0x0204, yaesu::decode_ft757, 10, 0x05, "MEMO 3  "},
                                           Variant{"FT990", 0x0205, yaesu::decode_ft990, 19, 0x06, "MEMO 3 "},
                                           Variant{"FT1000", 0x0206, yaesu::decode_ft990, 19, 0x06, "MEMO 3 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YaesuSimModels, UnknownVariantHasNoRadio) {
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  EXPECT_EQ(sim::make_sim_radio(machine, 0x0207), nullptr);
}

}  // namespace
