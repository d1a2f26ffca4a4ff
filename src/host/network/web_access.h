// Who may use the browser page: the checks every request passes before the
// page or its WebSocket is served. On the loopback the page is the
// operator's own (reached there or through an SSH tunnel); served on any
// other address, every request carries the token. Nothing here changes the
// radio: the checks only say whether a request is served.
#pragma once
#include <string>
#include <string_view>

namespace host::web {

struct Access {
  // Served beyond the loopback: every request must carry `token`.
  bool needs_token = false;
  std::string token;
};

// The token a request carries: "token=T" in the query of its target, or an
// "Authorization: Bearer T" header; "" for none.
std::string_view token_in_target(std::string_view target);
std::string_view bearer_token(std::string_view authorization);

// Whether `given` is `expected`, in a time that does not depend on where
// they differ (a wrong token is not guessed a character at a time).
bool same_token(std::string_view given, std::string_view expected);

// A token made from the system's random source (getrandom): 32 hexadecimal
// digits; "" when the source fails, with `problem` saying why.
std::string random_token(std::string& problem);

// The host name of a Host header ("127.0.0.1:8744", "[::1]:8744",
// "localhost"), without its port and brackets.
std::string_view host_name(std::string_view host_header);
bool is_loopback_name(std::string_view name);

// Whether a WebSocket's Origin ("http://127.0.0.1:8744") is the page's own
// site, the one its Host header names: a page of any other site that has
// the browser open the WebSocket is refused. A client without an Origin is
// no browser page.
bool origin_allowed(std::string_view origin, std::string_view host_header);

// What a request is answered before anything else.
enum class Verdict {
  serve,
  unauthorized,  // 401: no token, or not the token
  forbidden,     // 403: a foreign Origin, or on the loopback a Host that names another site
  not_allowed,   // 405: the page takes GET only
};
struct Asked {
  std::string_view method;  // "GET"
  std::string_view target;  // "/?token=..."
  std::string_view host;    // the Host header
  std::string_view authorization;
  std::string_view origin;
  bool websocket = false;   // an upgrade to a WebSocket
};
Verdict check_request(const Access& access, const Asked& asked);

// The target's path, without its query ("/ws?token=x" is "/ws").
std::string_view target_path(std::string_view target);

}  // namespace host::web
