#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

Pty::Pty() {
  int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname(fd) == nullptr) {
    ::close(fd);
    return;
  }
  slave_ = ptsname(fd);
  master_ = fd;
}

Pty::~Pty() { close_master(); }

void Pty::close_master() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

PtyBus::PtyBus(int master, bool echo) : master_(master), echo_(echo), thread_([this] { run(); }) {}

PtyBus::~PtyBus() {
  stop_ = true;
  thread_.join();
}

std::vector<uint8_t> PtyBus::heard() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heard_;
}

void PtyBus::run() {
  // A radio answers within a character time whatever the computer is busy
  // with; the program waits one read time-out for each echoed byte. Where
  // the host allows it, this thread runs before every ordinary one, so
  // that other programs' load cannot make the far end late. It sleeps in
  // poll(2) between bytes.
  sched_param realtime{};
  realtime.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime);
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    uint8_t buf[256];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (heard_.empty()) {
        termios t{};
        if (tcgetattr(master_, &t) == 0) {
          speed_ = static_cast<uint32_t>(cfgetospeed(&t));
          cflag_ = static_cast<unsigned>(t.c_cflag);
        }
      }
      heard_.insert(heard_.end(), buf, buf + n);
    }
    if (echo_) (void)!::write(master_, buf, static_cast<size_t>(n));
  }
}

}  // namespace testing_support
