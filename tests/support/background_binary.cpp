/*
 * Runs the program as a child process with its output in two files, finds loopback ports it can
 * listen on, and talks to it over TCP. The child's pid is held until waitpid has reaped it; after
 * that only the saved exit status is left. The client's connect retries until its time is up, so
 * it can be started before the child listens. Its waits run against a steady-clock deadline, which
 * changes of the wall clock do not move.
 */
#include "support/background_binary.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <thread>

#include "support/run_binary.h"

namespace testing_support {

namespace {

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

BackgroundTovril::BackgroundTovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                   const std::map<std::string, std::string>& env)
    : dir_(dir) {
  // Both files are truncated, so a second start in the same folder loses the output of the first.
  int out_fd = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err_fd = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = start_tovril(args, dir, env, out_fd, err_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
}

BackgroundTovril::~BackgroundTovril() {
  if (pid_ > 0) stop();
}

bool BackgroundTovril::running() {
  if (pid_ <= 0) return false;
  int ws = 0;
  // WNOHANG gives 0 while the child runs and its pid once it has ended. That call also reaps it,
  // and the system may then reuse the number, so pid_ is cleared to keep stop() from signalling
  // another process.
  if (waitpid(pid_, &ws, WNOHANG) == pid_) {
    status_ = exit_status(ws);
    pid_ = -1;
    return false;
  }
  return true;
}

int BackgroundTovril::stop() {
  // A second stop() ends here too, with the status saved by the first, or -1 if no child was
  // started.
  if (!running()) return status_;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 1000; ++i) {
    if (!running()) return status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  int ws = 0;
  waitpid(pid_, &ws, 0);
  pid_ = -1;
  status_ = exit_status(ws);
  return status_;
}

std::string BackgroundTovril::output() const { return read_whole(dir_ / "stdout.txt"); }
std::string BackgroundTovril::errors() const { return read_whole(dir_ / "stderr.txt"); }

namespace {

// The system's range for ports it picks itself (a connect without a bind,
// a bind to port 0).
std::pair<int, int> ephemeral_ports() {
  int low = 32768, high = 60999;
  // If the file cannot be opened, both defaults stay as they are.
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
  return {low, high};
}

bool can_bind(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(port);
  bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

}  // namespace

int free_tcp_port() {
  // Outside the system's own range: a client's connect, here or in a test
  // running beside this one, can then never take the port (nor connect to
  // itself on it) before the program listens there. A lock file held until
  // this process ends keeps the tests running at once from choosing the
  // same port.
  auto [low, high] = ephemeral_ports();
  int first = 10000, last = low - 1;
  // With the range 32768 to 60999 the choice is 10000 to 32767. Were low 10500, only 500 ports
  // would be left below it, so those above high are used; with high at 65535 there are none and
  // the result is -1.
  if (last - first < 1000) first = high + 1, last = 65535;
  if (last < first) return -1;
  static std::mt19937 pick(std::random_device{}() ^ static_cast<unsigned>(getpid()));
  std::uniform_int_distribution<int> in_range(first, last);
  const std::string locks = "/tmp/tovril-test-ports";
  ::mkdir(locks.c_str(), 01777);
  for (int attempt = 0; attempt < 200; ++attempt) {
    int port = in_range(pick);
    std::string lock = locks + "/" + std::to_string(port);
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    // The lock is needed besides the bind: another test may hold a port its program has not bound
    // yet, and can_bind would succeed on it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !can_bind(port)) {
      ::close(fd);
      continue;
    }
    return port;  // fd stays open: the lock lasts as long as this process
  }
  return -1;
}

TcpClient::TcpClient(int port, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      fd_ = fd;
      return;
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TcpClient::~TcpClient() { close(); }

void TcpClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TcpClient::shutdown_write() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

bool TcpClient::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed connection an error return; a SIGPIPE would end the test
    // process. A partial send goes on from `done`.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The timeout covers the whole call, not each recv. More than `expected` can come back: with 5
// asked for and 12 waiting, one recv takes all 12.
std::string TcpClient::read(size_t expected, int timeout_ms) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got.size() < expected) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// Bytes that still arrive are read and dropped to reach the end of the stream, so answers that
// matter must be read before this call. A connection reset counts as closed.
bool TcpClient::closed_by_peer(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
}

}  // namespace testing_support
