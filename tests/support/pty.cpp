#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace testing_support {

Pty::Pty() {
  int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  // The programs a test starts must not hold the far end: closing it would
  // then hang up nothing.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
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

namespace {

// Waits up to 20 ms for bytes the program wrote; how many were read, or 0.
// While no program has the slave open the master reads as hung up at once:
// the far end then sleeps a moment, rather than spinning ahead of every
// ordinary thread (the program it waits for among them).
ssize_t read_from_program(int master, uint8_t (&buf)[256]) {
  pollfd p{master, POLLIN, 0};
  int ready = poll(&p, 1, 20);
  if (ready > 0 && !(p.revents & POLLIN)) usleep(1000);
  if (ready <= 0 || !(p.revents & POLLIN)) return 0;
  ssize_t n = ::read(master, buf, sizeof buf);
  return n > 0 ? n : 0;
}

// A radio answers within a character time whatever the computer is busy
// with; the program waits one read time-out for each echoed byte. Where
// the host allows it, the far end's thread runs before every ordinary one,
// so that other programs' load cannot make it late. The thread that starts
// it gives it that priority before the program under test is started: a
// new thread that had to raise itself would first wait for a turn among
// the ordinary ones, on a loaded host for longer than the program waits
// for its echo. It sleeps in poll(2) between bytes.
std::thread start_before_ordinary_threads(std::function<void()> body) {
  std::thread thread(std::move(body));
  sched_param realtime{};
  realtime.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &realtime);
  return thread;
}

}  // namespace

PtyBus::PtyBus(int master, bool echo)
    : master_(master), echo_(echo), thread_(start_before_ordinary_threads([this] { run(); })) {}

PtyBus::~PtyBus() {
  stop_ = true;
  thread_.join();
}

std::vector<uint8_t> PtyBus::heard() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heard_;
}

void PtyBus::run() {
  while (!stop_) {
    uint8_t buf[256];
    ssize_t n = read_from_program(master_, buf);
    if (n == 0) continue;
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

PtyCivRadio::PtyCivRadio(int master, speed_t bit_rate, uint8_t address)
    : master_(master),
      bit_rate_(bit_rate),
      address_(address),
      thread_(start_before_ordinary_threads([this] { run(); })) {}

PtyCivRadio::~PtyCivRadio() {
  stop_ = true;
  thread_.join();
}

void PtyCivRadio::run() {
  while (!stop_) {
    uint8_t buf[256];
    ssize_t n = read_from_program(master_, buf);
    if (n == 0) continue;
    (void)!::write(master_, buf, static_cast<size_t>(n));
    termios t{};
    if (tcgetattr(master_, &t) != 0 || cfgetospeed(&t) != bit_rate_) continue;
    for (ssize_t i = 0; i < n; ++i) take(buf[i]);
  }
}

// FE FE <to> <from> <command> <data...> FD
void PtyCivRadio::take(uint8_t byte) {
  if (frame_.size() < 2 && byte != 0xFE) {
    frame_.clear();
    return;
  }
  frame_.push_back(byte);
  if (frame_.size() > 16) frame_.clear();
  if (byte != 0xFD) return;
  if (frame_.size() >= 6 && frame_[2] == address_) answer(frame_);
  frame_.clear();
}

void PtyCivRadio::answer(const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> reply = {0xFE, 0xFE, frame[3], address_};
  uint8_t command = frame[4];
  size_t data = frame.size() - 6;
  if (command == 0x03) {
    reply.push_back(0x03);
    reply.insert(reply.end(), frequency_, frequency_ + 5);
  } else if (command == 0x04) {
    reply.insert(reply.end(), {0x04, mode_, 0x01});
  } else {
    if (command == 0x05 && data == 5) std::copy(frame.begin() + 5, frame.begin() + 10, frequency_);
    if (command == 0x06 && data >= 1) mode_ = frame[5];
    reply.push_back(command == 0x05 || command == 0x06 || command == 0x07 ? 0xFB : 0xFA);
  }
  reply.push_back(0xFD);
  (void)!::write(master_, reply.data(), reply.size());
  ++answered_;
}

}  // namespace testing_support
