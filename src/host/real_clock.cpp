/*
 * Counts microseconds from construction on the steady clock, and sleeps in poll until a deadline,
 * a signal or a ready source, whichever comes first.
 */
#include "host/real_clock.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace pc {

namespace {
int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : origin_ns_(steady_ns()) {}

uint64_t RealClock::now_us() const { return static_cast<uint64_t>((steady_ns() - origin_ns_) / 1000); }

void RealClock::sleep_until(uint64_t deadline_us, std::span<HostSource* const> sources) {
  std::vector<pollfd> fds;
  std::vector<HostSource*> owners;
  for (HostSource* s : sources) {
    short events = static_cast<short>((s->wants_input() ? POLLIN : 0) | (s->wants_output() ? POLLOUT : 0));
    // Both vectors grow together, so index i means the same source in each; a source without a
    // descriptor or without interest is left out.
    if (s->fd() >= 0 && events != 0) {
      fds.push_back(pollfd{s->fd(), events, 0});
      owners.push_back(s);
    }
  }
  for (;;) {
    uint64_t now = now_us();
    int timeout_ms = 0;
    // A deadline already past leaves the timeout at 0, so the sources are still polled once
    // without blocking.
    if (deadline_us > now) {
      // Round up so that a sub-millisecond remainder still sleeps.
      timeout_ms = static_cast<int>((deadline_us - now + 999) / 1000);
    }
    int n = poll(fds.data(), fds.size(), timeout_ms);
    if (n < 0 && errno == EINTR) return;  // a signal: let the caller look
    if (n > 0) {
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents != 0) owners[i]->on_ready();
      }
      return;
    }
    // Should poll time out early by this clock, the loop waits out the remainder.
    if (now_us() >= deadline_us) return;
  }
}

}  // namespace pc
