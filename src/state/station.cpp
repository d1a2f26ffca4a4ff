#include "state/station.h"

Station::Station(pc::Machine& machine) : machine_(machine) {}

Station::~Station() {
  // A part made later may refer to one made before it.
  for (auto id = made_.rbegin(); id != made_.rend(); ++id) parts_[*id].reset();
}

size_t Station::next_part_id() {
  static std::atomic<size_t> next{0};
  return next++;
}
