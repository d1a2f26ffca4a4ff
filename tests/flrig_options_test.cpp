// --flrig and --radio-info: their addresses, with the ports their clients
// and listeners look at when none is given.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/network/flrig_server.h"
#include "host/network/radio_info.h"
#include "host/options/options.h"

namespace {

// Each row runs one address text through host::parse_listen_address with one option's defaults, so
// whatever part the text leaves out must come from that option's own constant.
TEST(FlrigOptions, AddressesTakeTheirOwnDefaults) {
  struct Case {
    const char* text;
    const host::ListenAddress& defaults;
    // No value here means the text must be refused.
    std::optional<std::pair<std::string, int>> address;
  };
  const Case cases[] = {
      {"", host::kFlrigAddress, {{"127.0.0.1", 12345}}},
      {":12346", host::kFlrigAddress, {{"127.0.0.1", 12346}}},
      {"0.0.0.0", host::kFlrigAddress, {{"0.0.0.0", 12345}}},
      {"", host::kRadioInfoAddress, {{"127.0.0.1", 12060}}},
      {"192.168.1.255", host::kRadioInfoAddress, {{"192.168.1.255", 12060}}},
      {"[::1]:12061", host::kRadioInfoAddress, {{"::1", 12061}}},
      {"127.0.0.1:0", host::kRadioInfoAddress, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<host::ListenAddress> a = host::parse_listen_address(c.text, c.defaults);
    // A mismatch ends the test here, before an empty result or an empty expectation could be
    // dereferenced below.
    ASSERT_EQ(a.has_value(), c.address.has_value()) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->host, c.address->first) << c.text;
    EXPECT_EQ(a->port, c.address->second) << c.text;
  }
}

TEST(FlrigOptions, OnTheCommandLine) {
  // The arguments are taken by value, so the program name can go in front as argv[0].
  auto parse = [](std::vector<const char*> args, host::HostOptions& o) {
    args.insert(args.begin(), "tovril");
    return host::parse_command_line(static_cast<int>(args.size()), args.data(), o,
                                    [](const std::string&) { return std::nullopt; });
  };
  host::HostOptions both;
  EXPECT_EQ(parse({"--flrig", "--radio-info=192.168.1.255:12060", "RADIO=IC-271"}, both), host::kGoOn);
  EXPECT_TRUE(both.flrig);
  // A bare --flrig leaves the text empty; only the flag tells it from an option not given.
  EXPECT_EQ(both.flrig_address, "");
  EXPECT_TRUE(both.radio_info);
  EXPECT_EQ(both.radio_info_address, "192.168.1.255:12060");
  EXPECT_FALSE(both.listen);
  // "there" is no number and 65536 is one above the highest TCP port, so both end with status 2.
  host::HostOptions bad;
  EXPECT_EQ(parse({"--flrig=here:there"}, bad), 2);
  EXPECT_EQ(parse({"--radio-info=:65536"}, bad), 2);
}

}  // namespace
