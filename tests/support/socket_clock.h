// The virtual clock with the host's sockets: time moves only when someone
// waits, as on pc::VirtualClock, and every sleep first hands each host
// source the input (or room to write) it has now, without waiting for it.
// Tests of the network front ends run real loopback sockets on it, their
// time-outs counted on station time.
#pragma once
#include <cstdint>
#include <span>

#include "pc/clock.h"

namespace testing_support {

class SocketClock final : public pc::Clock {
 public:
  uint64_t now_us() const override { return now_; }
  bool is_virtual() const override { return true; }
  void sleep_until(uint64_t deadline_us, std::span<pc::HostSource* const> sources) override;

 private:
  uint64_t now_ = 0;
};

}  // namespace testing_support
