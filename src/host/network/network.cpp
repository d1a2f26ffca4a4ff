#include "host/network/network.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "control/control_port.h"
#include "host/network/tcp_listen.h"
#include "state/station.h"

namespace host {

namespace {

// How much is taken from a client at a time.
constexpr size_t kReadChunk = 4096;

// Not owned: the constructor adds each listener and the destructor takes it out, so no entry
// outlives its object.
std::vector<ControlListener*> g_listeners;

// The limit of five digits keeps std::stoi from overflowing; 70000 still passes here and is
// refused by the caller's range check.
bool all_digits(const std::string& s) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<ListenAddress> parse_listen_address(const std::string& text) { return parse_listen_address(text, {}); }

std::optional<ListenAddress> parse_listen_address(const std::string& text, const ListenAddress& defaults) {
  ListenAddress a = defaults;
  if (text.empty()) return a;
  std::string host = text, port;
  if (text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    if (text.find(':') != colon) return std::nullopt;  // a bare IPv6 address needs brackets
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return std::nullopt;
  }
  if (!host.empty()) a.host = host;
  if (!port.empty()) {
    if (!all_digits(port)) return std::nullopt;
    a.port = std::stoi(port);
    if (a.port < 1 || a.port > 65535) return std::nullopt;
  }
  return a;
}

// One client: its socket and its session.
class ControlListener::Client final : public pc::HostSource {
 public:
  explicit Client(Station& station) : station_(station), machine_(station.machine()) {}
  ~Client() override { close(); }

  bool open() const { return fd_ >= 0; }
  control::SessionId id() const { return id_; }
  // Takes over the descriptor, which close() gives back. A closed Client can be attached again, so
  // broken_ must be reset here.
  void attach(int fd, control::SessionId id) {
    fd_ = fd;
    id_ = id;
    broken_ = false;
    machine_.add_source(this);
  }

  int fd() const override { return fd_; }
  bool wants_input() const override { return control::wants_input(station_, id_); }
  bool wants_output() const override { return !control::output(station_, id_).empty(); }

  void on_ready() override {
    if (fd_ < 0) return;
    pollfd p{fd_, static_cast<short>(POLLIN | POLLOUT), 0};
    if (::poll(&p, 1, 0) < 0) return;
    if ((p.revents & POLLIN) && control::wants_input(station_, id_)) {
      // All that has come is handed over before the main loop serves the
      // session again: a set never runs ahead of a later line of the same
      // packet that ends the session (an HTTP header). Receiving may close
      // the connection (a refused client is closed at once).
      char buffer[kReadChunk];
      while (fd_ >= 0 && control::wants_input(station_, id_)) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
          control::receive(station_, id_, std::string_view(buffer, static_cast<size_t>(n)));
          if (static_cast<size_t>(n) < sizeof buffer) break;
          continue;
        }
        if (n == 0) {
          // Closed or half-closed: what it sent is still carried out.
          control::end_input(station_, id_);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          control::end_input(station_, id_);
          broken_ = true;
        }
        break;
      }
    } else if (p.revents & (POLLHUP | POLLERR)) {
      control::end_input(station_, id_);
      broken_ = true;
    }
    flush();
  }

  // Sends what the session has waiting, as far as the socket takes it now;
  // to a client that can take nothing more, the answers are dropped.
  void flush() {
    if (fd_ < 0) return;
    const std::string& out = control::output(station_, id_);
    while (!out.empty()) {
      if (broken_) {
        control::sent(station_, id_, out.size());
        break;
      }
      ssize_t n = ::send(fd_, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        control::end_input(station_, id_);
        broken_ = true;
        continue;
      }
      control::sent(station_, id_, static_cast<size_t>(n));
    }
    if (control::finished(station_, id_)) close();
  }

  void close() {
    if (fd_ < 0) return;
    machine_.remove_source(this);
    ::close(fd_);
    fd_ = -1;
    control::close_session(station_, id_);
    id_ = -1;
  }

 private:
  Station& station_;
  pc::Machine& machine_;
  int fd_ = -1;
  control::SessionId id_ = -1;
  bool broken_ = false;  // the socket takes no more
};

std::unique_ptr<ControlListener> ControlListener::open(Station& station, const ListenAddress& address,
                                                       std::string& problem) {
  int port = address.port;
  int fd = open_tcp_listener(address.host, address.port, port, problem);
  if (fd < 0) return nullptr;
  return std::unique_ptr<ControlListener>(new ControlListener(station, fd, port, control::Protocol::rig));
}

std::unique_ptr<ControlListener> ControlListener::open_local(Station& station, const std::string& path,
                                                             std::string& problem) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) {
    problem = "path too long";
    return nullptr;
  }
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  // Another Tovril that holds the port serves under this name only while it
  // runs; what is left of one that ended is taken over.
  ::unlink(path.c_str());
  mode_t old_mask = ::umask(077);
  int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::umask(old_mask);
  if (rc != 0 || ::listen(fd, 8) != 0) {
    problem = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ControlListener>(new ControlListener(station, fd, 0, control::Protocol::batch, path));
}

ControlListener::ControlListener(Station& station, int fd, int port, control::Protocol protocol, std::string path)
    : station_(station), machine_(station.machine()), fd_(fd), port_(port), protocol_(protocol), path_(std::move(path)) {
  g_listeners.push_back(this);
  machine_.add_source(this);
  start_watching_passes(this);
}

ControlListener::~ControlListener() {
  stop_watching_passes(this);
  machine_.remove_source(this);
  clients_.clear();
  ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
  g_listeners.erase(std::remove(g_listeners.begin(), g_listeners.end(), this), g_listeners.end());
}

void ControlListener::after_pass(bool) {
  for (auto& c : clients_) c->flush();
}

// Closed clients carry id -1, so a negative id must not be searched for. The client may belong to
// any listener, not just the caller's.
void ControlListener::close_client(control::SessionId id) {
  if (id < 0) return;
  for (ControlListener* l : g_listeners) {
    for (auto& c : l->clients_) {
      if (c->open() && c->id() == id) c->close();
    }
  }
}

void ControlListener::on_ready() {
  for (;;) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) paused_until_us_ = machine_.now_us() + 100000;
      return;  // none waiting (or a client that left at once)
    }
    if (protocol_ == control::Protocol::batch) {
      // Only this user's own programs may hand over commands.
      ucred peer{};
      socklen_t length = sizeof peer;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);
        continue;
      }
    }
    control::SessionId id = control::open_session(station_, protocol_);
    if (id < 0 && protocol_ == control::Protocol::rig) {
      // Every place is taken: the client silent longest makes room.
      close_client(control::longest_silent_session(station_));
      id = control::open_session(station_, protocol_);
    }
    if (id < 0) {
      ::close(fd);
      continue;
    }
    if (protocol_ == control::Protocol::rig) {
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    Client* place = nullptr;
    for (auto& c : clients_) {
      if (!c->open()) {
        place = c.get();
        break;
      }
    }
    if (place == nullptr) {
      clients_.push_back(std::make_unique<Client>(station_));
      place = clients_.back().get();
    }
    place->attach(fd, id);
  }
}

std::unique_ptr<ControlListener> start_control_port(Station& station, const ListenAddress& address) {
  std::string problem;
  std::unique_ptr<ControlListener> listener = ControlListener::open(station, address, problem);
  if (!tell_listening(listener != nullptr, "", address.host, address.port, problem)) return nullptr;
  return listener;
}

}  // namespace host
