// The machine's clock: one per machine. Real (the host's steady clock, the
// program sleeps on it; see host/system/real_clock.h) or virtual (time moves only
// when someone waits).
#pragma once
#include <cstdint>
#include <span>

namespace pc {

// Something on the host that can wake a waiting machine: a terminal, a
// serial device. fd() is polled for input; on_ready() takes what is there.
class HostSource {
 public:
  virtual ~HostSource() = default;
  virtual int fd() const = 0;  // -1: nothing to poll right now
  virtual void on_ready() = 0;
  // What wakes it: input (unless it is holding its input back), and room to
  // write while it has something waiting to go out.
  virtual bool wants_input() const { return true; }
  virtual bool wants_output() const { return false; }
  // It reads the terminal, which a program in the foreground has meanwhile.
  virtual bool reads_terminal() const { return false; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t now_us() const = 0;
  virtual bool is_virtual() const = 0;
  // Sleep until `deadline_us` or until one of `sources` has input, then let
  // each ready source take its input. Returns early only for input.
  virtual void sleep_until(uint64_t deadline_us, std::span<HostSource* const> sources) = 0;
};

// Deterministic clock for tests: sleeping jumps straight to the deadline.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint64_t start_us = 0) : now_(start_us) {}
  uint64_t now_us() const override { return now_; }
  bool is_virtual() const override { return true; }
  void sleep_until(uint64_t deadline_us, std::span<HostSource* const> sources) override;

 private:
  uint64_t now_;
};

}  // namespace pc
