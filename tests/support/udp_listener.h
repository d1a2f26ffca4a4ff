// A UDP socket on a free port of the loopback address, for the datagrams a
// program sends (the radio broadcast).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class UdpListener {
 public:
  UdpListener();
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  uint16_t port() const { return port_; }
  // The datagrams that have come, without waiting.
  std::vector<std::string> take();
  // The next datagram within `timeout_ms` of real time, or "".
  std::string next(int timeout_ms);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace testing_support
