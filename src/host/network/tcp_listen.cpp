/*
 * Opens listening TCP sockets and words what the operator is told about them. open_tcp_listener
 * resolves the host, binds, and returns a descriptor that the caller must close. tell_listening is
 * given the outcome afterwards and turns it into a message where one is needed, using
 * is_loopback_host to decide on the warning and shown_address for the address in both messages.
 */
#include "host/network/tcp_listen.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/operator/tell_operator.h"

namespace host {

int open_tcp_listener(const std::string& host, int port, int& bound_port, std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    problem = host + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  // A host may resolve to several addresses; the first that binds and listens wins. `problem` can
  // hold an earlier failure even then, so success is judged by the descriptor.
  for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      problem = std::strerror(errno);
      continue;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 64) == 0) break;
    problem = std::strerror(errno);
    ::close(fd);
    // Reset so that a list that runs out ends with -1, not with a closed descriptor.
    fd = -1;
  }
  ::freeaddrinfo(found);
  if (fd < 0) return -1;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // The requested port stands if getsockname fails; otherwise the real one replaces it, which
  // matters for port 0.
  bound_port = port;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    if (bound.ss_family == AF_INET) bound_port = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    if (bound.ss_family == AF_INET6) bound_port = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  }
  return fd;
}

bool is_loopback_host(const std::string& host) {
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  // Other names are not resolved, so they count as beyond the loopback.
  return host == "localhost";
}

std::string shown_address(const std::string& host, int port) {
  // A colon in the host marks IPv6, whose brackets keep the port apart.
  bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool tell_listening(bool listening, const std::string& prefix, const std::string& host, int port,
                    const std::string& problem) {
  const std::string shown = shown_address(host, port);
  if (!listening) {
    tell_operator("tovril: " + prefix + "cannot listen on " + shown + ": " + problem + "\n");
    return false;
  }
  if (!is_loopback_host(host)) {
    tell_operator("tovril: " + prefix + "listening on " + shown +
                  ": the protocol has no authentication; anyone who reaches this address can tune the radio\n");
  }
  return true;
}

}  // namespace host
