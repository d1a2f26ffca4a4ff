/*
 * Polls the host sources once with a zero timeout, calls on_ready on those with events, then jumps
 * virtual time to the deadline.
 */
#include "support/socket_clock.h"

#include <poll.h>

#include <vector>

namespace testing_support {

void SocketClock::sleep_until(uint64_t deadline_us, std::span<pc::HostSource* const> sources) {
  std::vector<pollfd> fds;
  // Filled in step with fds, so one index finds both.
  std::vector<pc::HostSource*> owners;
  for (pc::HostSource* s : sources) {
    short events = static_cast<short>((s->wants_input() ? POLLIN : 0) | (s->wants_output() ? POLLOUT : 0));
    if (s->fd() >= 0 && events != 0) {
      fds.push_back(pollfd{s->fd(), events, 0});
      owners.push_back(s);
    }
  }
  if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents != 0) owners[i]->on_ready();
    }
  }
  // A deadline already past leaves the time unchanged.
  if (deadline_us > now_) now_ = deadline_us;
}

}  // namespace testing_support
