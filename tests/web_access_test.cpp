// Who the browser page serves: the token beyond the loopback, the Host on
// it, GET only, and the WebSocket's Origin, as a table of requests.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/network/web_access.h"

namespace {

using host::web::Access;
using host::web::Asked;
using host::web::Verdict;

// One row of the table: the request in `asked` goes to check_request under an Access built from
// `beyond_loopback`, and the answer must equal `verdict`. Rows are filled by position, so a change
// in the order of these fields or of Asked's shifts every row.
struct Case {
  const char* name;
  // Becomes Access::needs_token. While it is false a request carrying no token can still be
  // served.
  bool beyond_loopback;
  Asked asked;
  Verdict verdict;
};
// gtest prints a failing parameter through this; without it the report would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The rows spell these 32 digits out again in their targets and Bearer header, so a change here
// must be made there too. The refused ones stay close to it: last digit e for f, only the first
// four digits, or one digit more.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

// clang-format off
const Case kCases[] = {
    {"loopback page", false, {"GET", "/", "127.0.0.1:8744", "", "", false}, Verdict::serve},
    {"loopback by name", false, {"GET", "/", "localhost:8744", "", "", false}, Verdict::serve},
    {"loopback v6", false, {"GET", "/", "[::1]:8744", "", "", false}, Verdict::serve},
    {"a rebound name", false, {"GET", "/", "evil.example:8744", "", "", false}, Verdict::forbidden},
    {"no Host", false, {"GET", "/", "", "", "", false}, Verdict::forbidden},
    {"post", false, {"POST", "/", "127.0.0.1:8744", "", "", false}, Verdict::not_allowed},
    {"put", false, {"PUT", "/ws", "127.0.0.1:8744", "", "", false}, Verdict::not_allowed},
    {"own origin", false, {"GET", "/ws", "127.0.0.1:8744", "", "http://127.0.0.1:8744", true}, Verdict::serve},
    {"foreign origin", false, {"GET", "/ws", "127.0.0.1:8744", "", "http://evil.example", true}, Verdict::forbidden},
    {"other port", false, {"GET", "/ws", "127.0.0.1:8744", "", "http://127.0.0.1:8080", true}, Verdict::forbidden},
    {"null origin", false, {"GET", "/ws", "127.0.0.1:8744", "", "null", true}, Verdict::forbidden},
    {"no origin", false, {"GET", "/ws", "127.0.0.1:8744", "", "", true}, Verdict::serve},
    {"no token", true, {"GET", "/", "shack:8744", "", "", false}, Verdict::unauthorized},
    {"token", true, {"GET", "/?token=0123456789abcdef0123456789abcdef", "shack:8744", "", "", false}, Verdict::serve},
    {"token after another", true,
     {"GET", "/?a=1&token=0123456789abcdef0123456789abcdef", "shack:8744", "", "", false}, Verdict::serve},
    {"wrong token", true, {"GET", "/?token=0123456789abcdef0123456789abcdee", "shack:8744", "", "", false},
     Verdict::unauthorized},
    {"short token", true, {"GET", "/?token=0123", "shack:8744", "", "", false}, Verdict::unauthorized},
    {"longer token", true, {"GET", "/?token=0123456789abcdef0123456789abcdef0", "shack:8744", "", "", false},
     Verdict::unauthorized},
    {"bearer", true, {"GET", "/", "shack:8744", "Bearer 0123456789abcdef0123456789abcdef", "", false},
     Verdict::serve},
    {"no token from the loopback", true, {"GET", "/", "127.0.0.1:8744", "", "", false}, Verdict::unauthorized},
    {"post with the token", true, {"POST", "/?token=0123456789abcdef0123456789abcdef", "shack:8744", "", "", false},
     Verdict::not_allowed},
    {"socket with token, foreign origin", true,
     {"GET", "/ws?token=0123456789abcdef0123456789abcdef", "shack:8744", "", "http://evil.example", true},
     Verdict::forbidden},
    {"socket with token, own origin", true,
     {"GET", "/ws?token=0123456789abcdef0123456789abcdef", "shack:8744", "", "http://shack:8744", true},
     Verdict::serve},
};
// clang-format on

class WebAccess : public ::testing::TestWithParam<Case> {};

// Each row gets a fresh Access, so no row depends on another or on their order.
TEST_P(WebAccess, Verdict) {
  const Case& c = GetParam();
  Access access;
  access.needs_token = c.beyond_loopback;
  // Set for the loopback rows as well, which shows that needs_token alone decides whether it is
  // asked for.
  access.token = kToken;
  EXPECT_EQ(host::web::check_request(access, c.asked), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(Requests, WebAccess, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // gtest takes only letters, digits and underscores in these names, and no two alike: "loopback
  // v6" becomes loopback_v6. Rows differing only in punctuation would collide. The cast is needed
  // because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(WebToken, MadeAtRandomAndNeverEmptyWhenCompared) {
  std::string problem;
  std::set<std::string> made;
  for (int i = 0; i < 8; ++i) {
    std::string t = host::web::random_token(problem);
    // Fatal, with the reason from `problem`, since a token of another length makes the checks
    // below pointless.
    ASSERT_EQ(t.size(), 32u) << problem;
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
    made.insert(t);
  }
  // The set drops duplicates, so eight entries mean that no two calls gave the same token.
  EXPECT_EQ(made.size(), 8u);
  // An empty token set would let every request through.
  EXPECT_FALSE(host::web::same_token("", ""));
}

}  // namespace
