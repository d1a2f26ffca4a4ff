/*
 * Binds a loopback UDP socket and hands back its datagrams as strings, either those already queued
 * or the next one within a timeout.
 */
#include "support/udp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

UdpListener::UdpListener() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port 0, so the kernel picks a free one and getsockname tells
  // which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port_ = ntohs(a.sin_port);
  }
}

UdpListener::~UdpListener() { ::close(fd_); }

std::vector<std::string> UdpListener::take() {
  std::vector<std::string> got;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
    got.emplace_back(buffer, static_cast<size_t>(n));
  }
  return got;
}

std::string UdpListener::next(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  // A timeout and a poll error both give the empty string.
  if (::poll(&p, 1, timeout_ms) <= 0) return "";
  char buffer[65536];
  ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

}  // namespace testing_support
