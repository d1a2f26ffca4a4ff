#include "host/serial/serial_device.h"

#include "host/operator/tell_operator.h"
#include "host/serial/port_list.h"
#include "serial/serial.h"
#include "state/station.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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
// clang-format off
const Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};
// clang-format on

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

// Bytes read ahead of the UART. A far end that sends faster than the line
// (a flood, a burst) waits in the device once this is full: the host then
// stops reading, so a flood costs no more than the line's own rate.
constexpr size_t kInboxLimit = 4096;

// The host's write of one byte waits at most this long for room in the
// device's output (a far end that stops reading): about four characters at
// the program's slowest line, 1200 bit/s.
constexpr int kWriteWaitMs = 40;

// A few words for the status row; the host's own text goes to standard error.
std::string short_reason(int e) {
  switch (e) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return "not found";
    case EACCES:
    case EPERM: return "no permission";
    case EBUSY: return "in use";
    case EISDIR:
    case ENOTTY: return "not a serial device";
    default: return "cannot open";
  }
}

// Whether `fd` is the terminal the operator works on: the controlling
// terminal (also when opened as /dev/tty), or the one standard input,
// output or error is on.
bool is_operator_terminal(int fd) {
  pid_t session = tcgetsid(fd);
  if (session >= 0 && session == getsid(0)) return true;
  struct stat device {};
  if (fstat(fd, &device) != 0) return false;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat s {};
    if (isatty(own) && fstat(own, &s) == 0 && s.st_rdev == device.st_rdev) return true;
  }
  return false;
}

}  // namespace

SerialDevice::SerialDevice(Station& station, std::string path, std::string label, PortPlaces places)
    : station_(station),
      machine_(station.machine()), path_(std::move(path)), label_(std::move(label)), places_(std::move(places)) {
  short_name_ = path_.rfind("/dev/", 0) == 0 ? path_.substr(5) : path_;
  machine_.add_source(this);
}

SerialDevice::~SerialDevice() {
  machine_.remove_source(this);
  if (deliver_event_ != 0) machine_.cancel(deliver_event_);
  close_device();
}

pc::LineStatus SerialDevice::line_status() const {
  pc::LineStatus s;
  s.device = short_name_;
  // Before the program's first open there is nothing to report.
  s.working = fd_ >= 0 || problem_.empty();
  s.lost = lost_;
  s.reason = reason_;
  return s;
}

bool SerialDevice::supports_rate(uint32_t bit_rate) const {
  // termios sets the standard rates only; any other would be run at the
  // nearest of them, where the radio would hear nothing but errors.
  return std::any_of(std::begin(kSpeeds), std::end(kSpeeds),
                     [bit_rate](const Speed& s) { return s.bits_per_second == bit_rate; });
}

uint8_t SerialDevice::modem_lines() const {
  if (fd_ < 0) return 0;
  int bits = 0;
  // A pty has no modem lines: it counts as a cable with them wired up.
  if (ioctl(fd_, TIOCMGET, &bits) != 0) return pc::kLineCts | pc::kLineDsr | pc::kLineDcd;
  uint8_t lines = 0;
  if (bits & TIOCM_CTS) lines |= pc::kLineCts;
  if (bits & TIOCM_DSR) lines |= pc::kLineDsr;
  if (bits & TIOCM_RNG) lines |= pc::kLineRing;
  if (bits & TIOCM_CAR) lines |= pc::kLineDcd;
  return lines;
}

void SerialDevice::fail(const std::string& why, const std::string& reason, bool lost) {
  problem_ = why;
  reason_ = reason;
  // A device that went away stays "lost" while it fails to open again.
  lost_ = lost_ || lost;
  // Said once per kind of trouble, so that a retry at every open does not
  // repeat it; the port then works with nothing connected.
  if (why != told_problem_) {
    told_problem_ = why;
    // A device that went away leaves the port open with nothing behind it;
    // one that did not open leaves no port at all ("Can't open com_port").
    tell_operator("tovril: " + label_ + " (" + path_ + "): " + why + (lost ? "; nothing answers on this port" : "") +
                  "\n");
  }
}

std::string SerialDevice::lock_file_claim() const {
  // A lock file is named by the device's own name (LCK..ttyUSB0), also
  // when the port is given by a stable link to it.
  std::string given = std::filesystem::path(path_).filename().string();
  std::error_code error;
  std::string own = std::filesystem::canonical(path_, error).filename().string();
  std::string holder = lock_file_holder(given, places_, getpid());
  if (holder.empty() && !error && own != given) holder = lock_file_holder(own, places_, getpid());
  return holder;
}

void SerialDevice::fail_in_use(const std::string& lock_holder) {
  // Only now are the processes' open files looked through, for a name: a
  // free device costs no such look, however many processes the host runs.
  struct stat device {};
  std::string holder = ::stat(path_.c_str(), &device) == 0
                           ? process_holding(places_.proc, device.st_dev, device.st_ino, getpid())
                           : "";
  if (holder.empty()) holder = lock_holder.empty() ? "another program" : lock_holder;
  fail("in use by " + holder, "in use", false);
}

void SerialDevice::open_device() {
  if (fd_ >= 0 || refused_) return;
  // A device another program has claimed is not opened at all: opening a
  // serial device can raise its modem-control lines. Each claim costs a
  // few system calls, whatever the host runs: the UUCP lock file here, and
  // below the exclusive use (TIOCEXCL: the open fails, or for root shows
  // in TIOCGEXCL) and the flock that serial programs set.
  std::string lock_holder = lock_file_claim();
  if (!lock_holder.empty()) {
    fail_in_use(lock_holder);
    return;
  }
  // Close-on-exec: a program started by the shell escape or EXEC would
  // otherwise hold the line, and its lock, after this program let go.
  int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == EBUSY) {
      fail_in_use("");
      return;
    }
    fail(std::strerror(e), short_reason(e), false);
    return;
  }
  if (!isatty(fd)) {
    ::close(fd);
    fail("not a serial device", "not a serial device", false);
    return;
  }
  // Setting the operator's own terminal to the radio's line would take the
  // keyboard away and leave the terminal at the radio's speed.
  if (is_operator_terminal(fd)) {
    ::close(fd);
    refused_ = true;
    fail("this is the terminal the program runs on, refused", "own terminal", false);
    return;
  }
  // Exclusive use: another program gets a clear refusal instead of taking
  // bytes meant for this one.
  int exclusive = 0;
  bool busy = ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  if (!busy && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    if (e != EWOULDBLOCK) {
      ::close(fd);
      fail(std::strerror(e), short_reason(e), false);
      return;
    }
    busy = true;
  }
  if (busy) {
    ::close(fd);
    fail_in_use("");
    return;
  }
  if (ioctl(fd, TIOCEXCL) != 0) {
    int e = errno;
    ::close(fd);
    fail(std::strerror(e), short_reason(e), false);
    return;
  }
  fd_ = fd;
  problem_.clear();
  told_problem_.clear();
  reason_.clear();
  lost_ = false;
  write_stalled_ = false;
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
  // A transmitter keyed on DTR or RTS (--ptt): the kernel drops both lines
  // at the device's last close, so a program that dies without its orderly
  // end (SIGKILL) leaves the transmitter unkeyed all the same.
  if (serial_ptt_line(station_) != 0) t.c_cflag |= HUPCL;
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
  // A far end that stops reading fills the device's output: the byte then
  // waits a few character times at most, and while the output stays full
  // later bytes are dropped at once, so that keys and the display go on.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) {
      write_stalled_ = false;
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (write_stalled_) return;
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kWriteWaitMs) == 1 && (p.revents & POLLOUT)) continue;
      write_stalled_ = true;
      return;
    }
    int e = n < 0 ? errno : EIO;
    close_device();
    fail(std::strerror(e), "gone", true);
    return;
  }
}

void SerialDevice::on_ready() {
  if (fd_ < 0) return;
  uint8_t buffer[512];
  // One wake-up takes at most a few reads, so that a flood from the radio
  // leaves time for keys and the display; the rest waits in the device.
  for (int reads = 0; reads < 8 && inbox_.size() < kInboxLimit; ++reads) {
    size_t room = std::min(sizeof buffer, kInboxLimit - inbox_.size());
    ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      inbox_.insert(inbox_.end(), buffer, buffer + n);
      if (static_cast<size_t>(n) < room) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // On a raw tty (VMIN 0, VTIME 0) a read of 0 means "nothing now", not
    // the end of a file: the line is merely empty after a full buffer.
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      // A hang-up shows in poll alone on some devices.
      pollfd p{fd_, 0, 0};
      if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        close_device();
        fail("device gone (hang-up)", "gone", true);
      }
      break;
    }
    // EIO, ENXIO, ENODEV: the device is gone (a USB cable pulled).
    int e = errno;
    close_device();
    fail(std::strerror(e), "gone", true);
    break;
  }
  if (!inbox_.empty() && deliver_event_ == 0) deliver_event_ = machine_.schedule_in(0, [this] { deliver_next(); });
}

bool SerialDevice::opened_file(struct stat& st) const { return fd_ >= 0 && ::fstat(fd_, &st) == 0; }

int SerialDevice::fd() const { return inbox_.size() < kInboxLimit ? fd_ : -1; }

void SerialDevice::deliver_next() {
  deliver_event_ = 0;
  if (inbox_.empty()) return;
  uint8_t byte = inbox_.front();
  inbox_.pop_front();
  if (receiver() != nullptr) receiver()->receive(byte);
  // A UART takes characters no faster than the line carries them.
  if (!inbox_.empty()) deliver_event_ = machine_.schedule_in(format_.char_time_us(), [this] { deliver_next(); });
}

}  // namespace host
