#include "state/station.h"

namespace {
Station* g_station = nullptr;
}  // namespace

Station& station() { return *g_station; }
void set_station(Station* s) { g_station = s; }

Station::Station(pc::Machine& machine) : machine_(machine) {}

Station::~Station() {
  // A part made later may refer to one made before it.
  for (auto id = made_.rbegin(); id != made_.rend(); ++id) parts_[*id].reset();
}

size_t Station::next_part_id() {
  static std::atomic<size_t> next{0};
  return next++;
}
