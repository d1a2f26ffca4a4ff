// The built tovril binary running in the background, as a service would run
// it (no controlling terminal), and a plain TCP client to talk to it.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

class BackgroundTovril {
 public:
  // Starts TOVRIL_BINARY with `args` in `dir`, standard input from
  // /dev/null, standard output and error into files of `dir`.
  BackgroundTovril(const std::vector<std::string>& args, const std::filesystem::path& dir,
                   const std::map<std::string, std::string>& env = {});
  ~BackgroundTovril();
  BackgroundTovril(const BackgroundTovril&) = delete;
  BackgroundTovril& operator=(const BackgroundTovril&) = delete;

  bool running();
  pid_t pid() const { return pid_; }
  // SIGTERM, then waits (at most 10 s, then SIGKILL); the exit status.
  int stop();
  std::string output() const;  // standard output so far
  std::string errors() const;  // standard error so far

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::filesystem::path dir_;
};

// A TCP port of the loopback address that nothing listens on just now, and
// that no other test running at the same time is given.
int free_tcp_port();

class TcpClient {
 public:
  // Connects to 127.0.0.1:`port`, trying for up to `timeout_ms`.
  explicit TcpClient(int port, int timeout_ms = 5000);
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes);
  // Reads until `expected` bytes have come, the peer closed, or
  // `timeout_ms` passed; returns what came.
  std::string read(size_t expected, int timeout_ms = 10000);
  // Whether the peer has closed the connection (waits up to `timeout_ms`).
  bool closed_by_peer(int timeout_ms = 5000);
  // Sends no more (a half-close); the answers can still be read.
  void shutdown_write();
  void close();

 private:
  int fd_ = -1;
};

}  // namespace testing_support
