/*
 * Decides whether a browser request is served, and cuts out of it the pieces that decision needs.
 * check_request is where the parts meet: it goes by the token or by the Host name, depending on
 * the access given, then by the method, and for a WebSocket by the Origin. The string views
 * returned point into the caller's text, which must outlive them.
 */
#include "host/network/web_access.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace host::web {

// Without a '?' find gives npos, and substr then returns the whole target.
std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

std::string_view token_in_target(std::string_view target) {
  const size_t query = target.find('?');
  if (query == std::string_view::npos) return {};
  std::string_view rest = target.substr(query + 1);
  // For "/?a=1&token=T" the pair "a=1" is passed over and "token=T" gives "T". The first token
  // pair wins, and its text is not decoded.
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    if (pair.substr(0, 6) == "token=") return pair.substr(6);
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return {};
}

std::string_view bearer_token(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer ";
  if (authorization.substr(0, kScheme.size()) != kScheme) return {};
  return authorization.substr(kScheme.size());
}

bool same_token(std::string_view given, std::string_view expected) {
  // Every byte of the expected token is compared, whatever the given one
  // holds; only the lengths are told apart at once, and they are no secret.
  unsigned char differ = given.size() == expected.size() ? 0 : 1;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Past the end of a short token zeros stand in; the length has already set differ, so they
    // cannot make a match.
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    differ |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(expected[i]));
  }
  // An empty expected token matches nothing, not even an empty one given.
  return differ == 0 && !expected.empty();
}

std::string random_token(std::string& problem) {
  uint8_t bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so it is called
  // until all 16 are there.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = std::strerror(errno);
      return {};
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (uint8_t b : bytes) {
    // High half first: 0xA7 becomes "a7".
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

std::string_view host_name(std::string_view host_header) {
  if (!host_header.empty() && host_header[0] == '[') {
    const size_t close = host_header.find(']');
    // For "[::1]:8744" the bracket closes at 4 and three characters remain, "::1". An unclosed
    // bracket gives an empty name, which is_loopback_name refuses.
    return close == std::string_view::npos ? std::string_view{} : host_header.substr(1, close - 1);
  }
  return host_header.substr(0, host_header.find(':'));
}

bool is_loopback_name(std::string_view name) {
  if (name == "localhost" || name == "::1") return true;
  // 127.0.0.0/8, written as four numbers.
  if (name.substr(0, 4) != "127.") return false;
  // Letters are refused, so "127.0.0.1.example.com" fails although it begins like a loopback
  // address.
  int dots = 0;
  for (char c : name) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

bool origin_allowed(std::string_view origin, std::string_view host_header) {
  if (origin.empty()) return true;
  constexpr std::string_view kScheme = "http://";
  // The rest must equal the Host header exactly, port included.
  return origin.substr(0, kScheme.size()) == kScheme && !host_header.empty() &&
         origin.substr(kScheme.size()) == host_header;
}

Verdict check_request(const Access& access, const Asked& asked) {
  if (access.needs_token) {
    std::string_view given = token_in_target(asked.target);
    // The header is read only when the target has no token, so a wrong one there is not rescued by
    // a right header.
    if (given.empty()) given = bearer_token(asked.authorization);
    if (!same_token(given, access.token)) return Verdict::unauthorized;
  } else if (!is_loopback_name(host_name(asked.host))) {
    // A site whose name was made to resolve to the loopback (DNS
    // rebinding) would otherwise be the page's own origin.
    return Verdict::forbidden;
  }
  // Comes after the access check, so a caller without the token gets unauthorized whatever the
  // method.
  if (asked.method != "GET") return Verdict::not_allowed;
  if (asked.websocket && !origin_allowed(asked.origin, asked.host)) return Verdict::forbidden;
  return Verdict::serve;
}

}  // namespace host::web
