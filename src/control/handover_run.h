// A batch run handed over by another Tovril, run here.
#pragma once
#include <string>
#include <vector>

class Station;

namespace control {

// Runs a batch run's commands as that run would have: in order, reports on
// its standard output, the first error ending it with status 1. The
// program running them goes on. Returns what the run printed, a NUL, and
// its exit status on a line.
std::string run_batch(Station& station, const std::vector<std::string>& commands);

}  // namespace control
