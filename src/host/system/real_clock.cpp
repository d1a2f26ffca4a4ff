#include "host/system/real_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

namespace pc {

namespace {
int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A pipe that wake_real_clock writes to and every sleep polls: a signal's
// wake-up waits in it even when it came before the sleep began.
int g_wake_read = -1;
int g_wake_write = -1;

void open_wake_pipe() {
  if (g_wake_read >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_wake_read = ends[0];
  g_wake_write = ends[1];
}

void drain_wake_pipe() {
  char buffer[64];
  while (read(g_wake_read, buffer, sizeof buffer) > 0) {
  }
}
}  // namespace

void wake_real_clock() {
  if (g_wake_write < 0) return;
  int saved = errno;
  char byte = 0;
  ssize_t ignored = write(g_wake_write, &byte, 1);  // full: a wake-up already waits
  (void)ignored;
  errno = saved;
}

// The steady clock is CLOCK_MONOTONIC, which the timer counts on: a deadline
// on one is the same moment on the other.
RealClock::RealClock() : origin_ns_(steady_ns()), timer_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
  open_wake_pipe();
}

RealClock::~RealClock() {
  if (timer_ >= 0) close(timer_);
}

uint64_t RealClock::now_us() const { return static_cast<uint64_t>((steady_ns() - origin_ns_) / 1000); }

void RealClock::sleep_until(uint64_t deadline_us, std::span<HostSource* const> sources) {
  std::vector<pollfd> fds;
  std::vector<HostSource*> owners;
  if (g_wake_read >= 0) {
    fds.push_back(pollfd{g_wake_read, POLLIN, 0});
    owners.push_back(nullptr);
  }
  for (HostSource* s : sources) {
    short events = static_cast<short>((s->wants_input() ? POLLIN : 0) | (s->wants_output() ? POLLOUT : 0));
    if (s->fd() >= 0 && events != 0) {
      fds.push_back(pollfd{s->fd(), events, 0});
      owners.push_back(s);
    }
  }
  // Poll's time-out ends up to the thread's timer slack late (50 us by
  // default) and counts from the moment of the call; a timer set to the
  // deadline itself fires at it. Every pause of a paced frame is one such
  // sleep, and a late end lengthens each of them.
  if (timer_ >= 0) {
    int64_t at_ns = origin_ns_ + static_cast<int64_t>(deadline_us) * 1000;
    // A zero time would disarm the timer; a moment passed fires at once.
    itimerspec when{{0, 0}, {static_cast<time_t>(at_ns / 1000000000), static_cast<long>(at_ns % 1000000000)}};
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    if (timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr) == 0) {
      fds.push_back(pollfd{timer_, POLLIN, 0});
      owners.push_back(nullptr);
    }
  }
  for (;;) {
    uint64_t now = now_us();
    // To the microsecond: a wait rounded up to whole milliseconds would
    // lengthen every pause of a paced frame by up to one.
    uint64_t rest_us = deadline_us > now ? deadline_us - now : 0;
    timespec timeout{static_cast<time_t>(rest_us / 1000000), static_cast<long>(rest_us % 1000000 * 1000)};
    int n = ppoll(fds.data(), fds.size(), &timeout, nullptr);
    if (n < 0 && errno == EINTR) return;  // a signal: let the caller look
    if (n > 0) {
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == timer_) {
          uint64_t expirations;
          ssize_t ignored = read(timer_, &expirations, sizeof expirations);  // the deadline came
          (void)ignored;
        } else if (owners[i] == nullptr) {
          drain_wake_pipe();  // a signal: let the caller look
        } else {
          owners[i]->on_ready();
        }
      }
      return;
    }
    if (now_us() >= deadline_us) return;
  }
}

std::string local_zone_abbreviation() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr || local.tm_zone == nullptr) return "";
  return local.tm_zone;
}

}  // namespace pc
