// A pseudo-terminal pair for serial tests: the program opens the slave as
// its serial device, the test plays the far end on the master.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class Pty {
 public:
  Pty();
  ~Pty();
  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }
  void close_master();

 private:
  int master_ = -1;
  std::string slave_;
};

// The far end of a CI-V bus on a pty master, in its own thread: records
// every byte the program sends and, when `echo`, sends it straight back.
class PtyBus {
 public:
  PtyBus(int master, bool echo);
  ~PtyBus();
  std::vector<uint8_t> heard();
  // The slave's line settings as they were when the first byte came.
  uint32_t speed_at_first_byte() const { return speed_; }
  unsigned cflag_at_first_byte() const { return cflag_; }

 private:
  void run();
  int master_;
  bool echo_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<uint8_t> heard_;
  std::atomic<uint32_t> speed_{0};
  std::atomic<unsigned> cflag_{0};
  std::thread thread_;
};

}  // namespace testing_support
