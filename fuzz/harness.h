// What every fuzz target shares: a fresh program on a fresh machine for
// each input, with the virtual clock, simulated radios where a target wants
// them, no host programs, and a station-time limit that turns an endless
// wait into a finding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "state/station.h"

namespace fuzz {

class Session {
 public:
  // `station_limit_us`: a wait past this much station time is a finding.
  explicit Session(uint64_t station_limit_us);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pc::Machine& machine() { return *machine_; }
  Station& station() { return *station_; }
  // A simulated radio of the selected model on each of the four ports.
  void attach_simulated_radios();
  // Writes a file into the program's current directory (empty at start).
  void write_file(const std::string& name, const uint8_t* data, size_t size);

  // Runs `body`. The program ending (any status) is a normal end; passing
  // the station-time limit is reported and aborts. `limit_is_normal` lets a
  // target that feeds keys until the limit treat it as the end of input.
  void run(const std::function<void()>& body, const std::function<bool()>& limit_is_normal = {});

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Station> station_;
};

// Splits the input into at most `max` lines of at most `width` characters.
std::vector<std::string> lines_of(const uint8_t* data, size_t size, size_t max, size_t width);

}  // namespace fuzz
