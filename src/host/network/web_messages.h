// What the browser page asks, read from its WebSocket messages (JSON): each
// becomes a value the front end gives the shared radio's queue. A message
// that is not one of these, or whose values are out of their range, is
// nothing (and is dropped).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host::web {

// The longest message the page sends; a longer one ends its WebSocket.
constexpr size_t kMaxMessage = 4096;

struct PageRequest {
  enum class Kind {
    frequency,  // text: typed in the command language's form, "14.250.00"
    step,       // place: the digit stepped (1: 10 Hz ... 8: 100 MHz), number: +1 or -1
    mode,       // text: "USB"
    vfo,        // text: "A" or "B"
    memory,     // number: the channel
    scan,       // on
    macro,      // text: the macro's name
    ptt,        // on
    heartbeat,  // the page holds PTT and is there
    macros,     // the macro list, asked again
  };
  Kind kind = Kind::heartbeat;
  std::string text;
  int place = 0;
  int number = 0;
  bool on = false;
};

std::optional<PageRequest> parse_page_request(std::string_view message);

}  // namespace host::web
