// The TS-2000 commands the CAT port answers: one row each (its two letters,
// the parameters of its read, whether the read tells the radio's state,
// what it answers, what its set asks of the radio).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/cat_view.h"

class Station;

namespace control {

// A request of the text protocol's command rows that a set gives the
// queue ("set_freq" "14250000").
struct CatRequest {
  const char* command;
  std::vector<std::string> args;
  bool keys = false;  // it keys the transmitter
  // What the radio is once it is done, as a TS-2000 is at once: the
  // function it chooses ('0' VFO A, '1' VFO B, '2' memory), the frequency
  // a VFO then has ('0', '1': `hz`), the mode digit, the transmit VFO
  // ('0', '1'; split on where it is not the receive one).
  char function = 0;
  char vfo = 0;
  uint32_t hz = 0;
  char mode = 0;
  char tx_function = 0;
};

struct CatOutcome {
  // A read of the radio's state that waits for a fresh Reading.
  bool needs_reading = false;
  std::string answer;  // to the far end: a read's answer, "?;", or nothing for a set taken
  std::vector<CatRequest> requests;
};

// What `command` (its letters and parameters, without ';') does and
// answers now; with `reading_ready` false a read of the radio's state only
// says that it needs the Reading. `state` is the port's, which AI sets.
CatOutcome carry_out_cat_command(Station& station, CatState& state, std::string_view command, bool reading_ready);

// The refusal of a command a TS-2000 does not take.
inline constexpr char kCatRefusal[] = "?;";

}  // namespace control
