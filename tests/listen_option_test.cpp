// --listen and the address after it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/network/network.h"
#include "host/options/options.h"

namespace {

TEST(ListenOption, AddressForms) {
  struct Case {
    const char* text;
    // nullopt marks a text that must be refused.
    std::optional<std::pair<std::string, int>> address;
  };
  const Case cases[] = {
      {"", {{"127.0.0.1", 4532}}},
      {":4533", {{"127.0.0.1", 4533}}},
      {"0.0.0.0:4532", {{"0.0.0.0", 4532}}},
      {"192.168.1.5", {{"192.168.1.5", 4532}}},
      {"[::1]:4540", {{"::1", 4540}}},
      {"[::]", {{"::", 4532}}},
      {"localhost:1", {{"localhost", 1}}},
      {"::1", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:0", std::nullopt},
      {"127.0.0.1:65536", std::nullopt},
      {"127.0.0.1:-1", std::nullopt},
      {"127.0.0.1:45x", std::nullopt},
      {"127.0.0.1:99999999999999999999", std::nullopt},
      {"[::1", std::nullopt},
      {"[::1]4532", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<host::ListenAddress> a = host::parse_listen_address(c.text);
    // ASSERT, not EXPECT: the lines below dereference both optionals, which must agree first.
    ASSERT_EQ(a.has_value(), c.address.has_value()) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->host, c.address->first) << c.text;
    EXPECT_EQ(a->port, c.address->second) << c.text;
  }
}

TEST(ListenOption, OnTheCommandLineWithOrWithoutAnAddress) {
  // The program's name goes in front as argv[0], so each test lists just the words after it.
  auto parse = [](std::vector<const char*> args, host::HostOptions& o) {
    args.insert(args.begin(), "tovril");
    return host::parse_command_line(static_cast<int>(args.size()), args.data(), o,
                                    [](const std::string&) { return std::nullopt; });
  };
  host::HostOptions plain;
  // The address is taken after '=' alone: the word following a bare --listen stays a command.
  EXPECT_EQ(parse({"--listen", "RADIO=TS-440"}, plain), host::kGoOn);
  EXPECT_TRUE(plain.listen);
  EXPECT_EQ(plain.listen_address, "");
  EXPECT_EQ(plain.commands, std::vector<std::string>{"RADIO=TS-440"});
  host::HostOptions told;
  EXPECT_EQ(parse({"--listen=:4600"}, told), host::kGoOn);
  EXPECT_EQ(told.listen_address, ":4600");
  host::HostOptions bad;
  // A malformed address already fails the parse, with status 2.
  EXPECT_EQ(parse({"--listen=nowhere:port"}, bad), 2);
  host::HostOptions none;
  EXPECT_EQ(parse({"FREQ=14.250.00"}, none), host::kGoOn);
  EXPECT_FALSE(none.listen);
}

}  // namespace
