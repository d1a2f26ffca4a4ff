#include "host/serial/cat_port.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/operator/tell_operator.h"

namespace host {

namespace {

// How much is taken from the far end at a time.
constexpr size_t kReadChunk = 4096;
// The directory of the pseudo-terminals' far ends.
constexpr char kPtsPrefix[] = "/dev/pts/";

std::string error_text(int error) { return std::strerror(error); }

bool later(const timespec& a, const timespec& b) { return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec; }

// What is at `path` now, and whether the port may take its place: nothing,
// or a link to a pseudo-terminal that is gone, or that is younger than the
// link (another one of the same number: the link was made for one before
// it), as a program leaves it that could not remove it (a SIGKILL). An
// empty answer says it may.
std::string refusal(const std::string& path, bool& replace) {
  replace = false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::string() : error_text(errno);
  }
  if (!S_ISLNK(st.st_mode)) return "something else is there (not a link to a pseudo-terminal), not replaced";
  char target[4096];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  if (n < 0) return error_text(errno);
  target[n] = '\0';
  const std::string to(target);
  if (to.rfind(kPtsPrefix, 0) != 0) return "a link to " + to + ", not to a pseudo-terminal, not replaced";
  struct stat pts {};
  if (::stat(to.c_str(), &pts) == 0 && !later(pts.st_ctim, st.st_mtim))
    return "a link to " + to + ", a terminal in use, not replaced";
  replace = true;
  return {};
}

void make_raw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  ::cfmakeraw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

// The far end's opens and closes, as inotify tells them.
class CatPort::Watch final : public pc::HostSource {
 public:
  Watch(CatPort& port, int fd) : port_(port), fd_(fd) {}
  ~Watch() override { ::close(fd_); }
  int fd() const override { return fd_; }
  void on_ready() override { port_.take_events(); }
  int descriptor() const { return fd_; }

 private:
  CatPort& port_;
  int fd_;
};

std::unique_ptr<CatPort> CatPort::open(Station& station, const std::string& path, std::string& problem) {
  bool replace = false;
  problem = refusal(path, replace);
  if (!problem.empty()) return nullptr;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master < 0) {
    problem = error_text(errno);
    return nullptr;
  }
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    problem = error_text(errno);
    ::close(master);
    return nullptr;
  }
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slave < 0) {
    problem = error_text(errno);
    ::close(master);
    return nullptr;
  }
  make_raw(slave);
  // Watched from after this program's own open: every open and close it
  // reports is another program's.
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, name, IN_OPEN | IN_CLOSE) < 0) {
    problem = error_text(errno);
    if (watch >= 0) ::close(watch);
    ::close(slave);
    ::close(master);
    return nullptr;
  }
  // A stale link is replaced in one step; where there was nothing, a link
  // made meanwhile by someone else is not overwritten.
  const std::string made = replace ? path + ".tovril-" + std::to_string(::getpid()) : path;
  int rc = ::symlink(name, made.c_str());
  if (rc == 0 && replace && ::rename(made.c_str(), path.c_str()) != 0) {
    rc = -1;
    const int error = errno;
    ::unlink(made.c_str());
    errno = error;
  }
  if (rc != 0) {
    problem = error_text(errno);
    ::close(watch);
    ::close(slave);
    ::close(master);
    return nullptr;
  }
  std::unique_ptr<CatPort> port(new CatPort(station, master, slave, name, path));
  port->watch_ = std::make_unique<Watch>(*port, watch);
  port->machine_.add_source(port->watch_.get());
  return port;
}

CatPort::CatPort(Station& station, int master, int slave, std::string device, std::string path)
    : machine_(station.machine()),
      master_(master),
      slave_(slave),
      device_(std::move(device)),
      path_(std::move(path)),
      dialect_(station) {
  dialect_.far_end_gone();
  machine_.add_source(this);
  start_watching_passes(this);
}

CatPort::~CatPort() {
  stop_watching_passes(this);
  machine_.remove_source(this);
  if (watch_ != nullptr) machine_.remove_source(watch_.get());
  watch_.reset();
  // The link goes only while it is still this port's.
  char target[4096];
  ssize_t n = ::readlink(path_.c_str(), target, sizeof target - 1);
  if (n >= 0 && device_ == std::string(target, static_cast<size_t>(n))) ::unlink(path_.c_str());
  ::close(slave_);
  ::close(master_);
}

void CatPort::take_events() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(watch_->descriptor(), buffer, sizeof buffer);
    if (n <= 0) return;
    // The events in order: each open, and each last close of what an open
    // gave (a program's forks share it).
    std::vector<uint32_t> events;
    for (ssize_t at = 0; at < n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      events.push_back(e->mask);
    }
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i] & IN_OPEN) {
        if (holders_++ == 0) dialect_.far_end_back();
        continue;
      }
      if (!(events[i] & IN_CLOSE) || holders_ == 0 || --holders_ > 0) continue;
      bool reopened = false;
      for (size_t j = i + 1; j < events.size(); ++j) reopened = reopened || (events[j] & IN_OPEN);
      // What it wrote before it closed is still carried out, unless another
      // program has opened the port since (the bytes waiting may be that
      // one's); what it did not read of the answers is dropped, and the
      // next program finds the line raw again, whatever this one set.
      if (!reopened) read_input();
      dialect_.far_end_gone();
      ::tcflush(slave_, TCIFLUSH);
      if (!reopened) make_raw(slave_);
    }
  }
}

// An open is heard before the bytes the program then writes, a close after
// the last of them.
void CatPort::on_ready() {
  take_events();
  read_input();
  flush();
}

void CatPort::read_input() {
  char buffer[kReadChunk];
  while (dialect_.wants_input()) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    dialect_.receive(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

void CatPort::after_pass(bool) {
  dialect_.serve();
  flush();
}

// Writes what the dialect has, as far as the line takes it now; with no
// program on the far end, nobody would read it.
void CatPort::flush() {
  const std::string& out = dialect_.output();
  while (!out.empty()) {
    if (holders_ == 0) {
      dialect_.sent(out.size());
      return;
    }
    ssize_t n = ::write(master_, out.data(), out.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    dialect_.sent(static_cast<size_t>(n));
  }
}

std::unique_ptr<CatPort> start_cat_port(Station& station, const std::string& path) {
  std::string problem;
  std::unique_ptr<CatPort> port = CatPort::open(station, path, problem);
  if (port == nullptr) tell_operator("tovril: cannot make the CAT port " + path + ": " + problem + "\n");
  return port;
}

}  // namespace host
