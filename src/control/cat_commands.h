// The TS-2000 commands the CAT port answers: one row each (its two letters,
// the parameters of its read, whether the read tells the radio's state,
// what it answers, what its set asks of the radio).
#pragma once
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
  // A split set: what split is once the radio has taken it.
  bool sets_split = false;
  bool split_after = false;
  bool keys = false;  // it keys the transmitter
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
