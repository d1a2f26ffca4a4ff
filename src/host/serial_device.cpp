#include "host/serial_device.h"

#include "host/app.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace host {

namespace {

struct Speed {
  uint32_t bits_per_second;
  speed_t code;
};
const Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

// The standard speed nearest to what the divisor gives (115200 / 7 is not
// a speed termios knows).
speed_t nearest_speed(uint32_t rate) {
  const Speed* best = &kSpeeds[0];
  for (const Speed& s : kSpeeds) {
    uint32_t d = s.bits_per_second > rate ? s.bits_per_second - rate : rate - s.bits_per_second;
    uint32_t bd = best->bits_per_second > rate ? best->bits_per_second - rate : rate - best->bits_per_second;
    if (d < bd) best = &s;
  }
  return best->code;
}

tcflag_t data_bits_flag(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// A received burst larger than this is not a radio talking.
constexpr size_t kInboxLimit = 65536;

}  // namespace

SerialDevice::SerialDevice(pc::Machine& machine, std::string path, std::string label)
    : machine_(machine), path_(std::move(path)), label_(std::move(label)) {
  machine_.add_source(this);
}

SerialDevice::~SerialDevice() {
  machine_.remove_source(this);
  if (deliver_event_ != 0) machine_.cancel(deliver_event_);
  close_device();
}

void SerialDevice::fail(const std::string& why) {
  problem_ = why;
  // Said once per kind of trouble, so that a retry at every open does not
  // repeat it; the port then works with nothing connected.
  if (why != told_problem_) {
    told_problem_ = why;
    tell_operator("tovril: " + label_ + " (" + path_ + "): " + why + "; nothing answers on this port\n");
  }
}

void SerialDevice::open_device() {
  if (fd_ >= 0) return;
  // Close-on-exec: a program started by the shell escape or EXEC would
  // otherwise hold the line, and its lock, after this program let go.
  int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(std::strerror(errno));
    return;
  }
  if (!isatty(fd)) {
    ::close(fd);
    fail("not a serial device");
    return;
  }
  // Exclusive use: another program gets a clear refusal instead of taking
  // bytes meant for this one.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    int e = errno;
    ::close(fd);
    fail(e == EWOULDBLOCK || e == EBUSY ? "in use by another program" : std::strerror(e));
    return;
  }
  fd_ = fd;
  problem_.clear();
  told_problem_.clear();
  tcflush(fd_, TCIOFLUSH);
  apply_format();
  apply_lines();
}

void SerialDevice::close_device() {
  if (fd_ < 0) return;
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

void SerialDevice::apply_format() {
  if (fd_ < 0 || format_.bit_rate == 0) return;  // a zero divisor would hang the line up
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
#ifdef CMSPAR
  t.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
  t.c_cflag |= CREAD | CLOCAL | data_bits_flag(format_.data_bits);
  if (format_.stop_bits == 2) t.c_cflag |= CSTOPB;
  switch (format_.parity) {
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'E': t.c_cflag |= PARENB; break;
#ifdef CMSPAR
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
#endif
    default: break;
  }
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads never block (the machine polls), so VMIN and VTIME play no part.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t speed = nearest_speed(format_.bit_rate);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcsetattr(fd_, TCSANOW, &t);
}

void SerialDevice::apply_lines() {
  if (fd_ < 0) return;
  // A pty refuses modem-control requests; that is no fault.
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ioctl(fd_, dtr_ ? TIOCMBIS : TIOCMBIC, &dtr);
  ioctl(fd_, rts_ ? TIOCMBIS : TIOCMBIC, &rts);
}

void SerialDevice::set_format(const pc::LineFormat& format) {
  format_ = format;
  apply_format();
}

void SerialDevice::set_lines(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  if (dtr || rts) {
    open_device();
    apply_lines();
  } else {
    apply_lines();
    close_device();
    inbox_.clear();
  }
}

void SerialDevice::transmit(uint8_t byte) {
  if (fd_ < 0) return;
  // The UART has already spent the byte's time on the line; tcdrain would
  // not help anyway, since it returns before a USB adapter has sent.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    close_device();
    fail(n < 0 ? std::strerror(errno) : "device gone");
    return;
  }
}

void SerialDevice::on_ready() {
  if (fd_ < 0) return;
  uint8_t buffer[512];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n && inbox_.size() < kInboxLimit; ++i) inbox_.push_back(buffer[i]);
      if (static_cast<size_t>(n) < sizeof buffer) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Nothing to read; a hang-up shows in poll alone on some devices.
      pollfd p{fd_, 0, 0};
      if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        close_device();
        fail("device gone (hang-up)");
      }
      break;
    }
    // A read of 0 bytes or EIO: the device is gone (a USB cable pulled).
    close_device();
    fail(n == 0 ? "device gone" : std::strerror(errno));
    break;
  }
  if (!inbox_.empty() && deliver_event_ == 0) deliver_event_ = machine_.schedule_in(0, [this] { deliver_next(); });
}

void SerialDevice::deliver_next() {
  deliver_event_ = 0;
  if (inbox_.empty()) return;
  uint8_t byte = inbox_.front();
  inbox_.pop_front();
  if (receiver() != nullptr) receiver()->receive(byte);
  if (!inbox_.empty()) deliver_event_ = machine_.schedule_in(0, [this] { deliver_next(); });
}

}  // namespace host
