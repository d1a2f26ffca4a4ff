// Every family's status decoder against random, short and overlong replies:
// none may read past the bytes it is given or leave a text unterminated.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "radio/display_form.h"
#include "radio/kenwood_frames.h"
#include "radio/tentec_frames.h"
#include "radio/yaesu_frames.h"

namespace {

struct Decoder {
  const char* name;
  Reading (*decode)(const uint8_t*, int);
  int full_length;
};

std::ostream& operator<<(std::ostream& os, const Decoder& d) { return os << d.name; }

class DecoderFuzz : public ::testing::TestWithParam<Decoder> {};

void expect_terminated(const StatusTexts& t) {
  EXPECT_NE(std::memchr(t.freq, '\0', sizeof t.freq), nullptr);
  EXPECT_NE(std::memchr(t.mode, '\0', sizeof t.mode), nullptr);
  EXPECT_NE(std::memchr(t.channel, '\0', sizeof t.channel), nullptr);
  // The poll writes at most eight channel characters.
  EXPECT_LE(strnlen(t.channel, sizeof t.channel), 8u);
}

TEST_P(DecoderFuzz, AnyByteStringDecodesSafely) {
  const Decoder& d = GetParam();
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    int length = static_cast<int>(random() % (d.full_length + 8));
    // Exactly `length` bytes on the heap, so that a read past them is caught
    // by the address sanitizer.
    std::vector<uint8_t> reply(static_cast<size_t>(length));
    for (uint8_t& b : reply) b = static_cast<uint8_t>(random());
    StatusTexts t = display_form(d.decode(length == 0 ? nullptr : reply.data(), length));
    expect_terminated(t);
    if (length < d.full_length - (std::strcmp(d.name, "FT747") == 0 ? 1 : 0)) {
      EXPECT_STREQ(t.freq, "         ");
    }
  }
  expect_terminated(display_form(d.decode(nullptr, 0)));
}

INSTANTIATE_TEST_SUITE_P(Families, DecoderFuzz,
                         ::testing::Values(Decoder{"Kenwood", kenwood::decode_status, 38},
                                           Decoder{"FT747", yaesu::decode_ft747, 23},
                                           Decoder{"FT757", yaesu::decode_ft757, 10},
                                           Decoder{"FT990", yaesu::decode_ft990, 19},
                                           Decoder{"Paragon", tentec::decode_status, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
