// A pseudo-terminal pair for serial tests: the program opens the slave as
// its serial device, the test plays the far end on the master.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <termios.h>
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

// A CI-V radio on a pty master, in its own thread, set to `bit_rate` and
// bus `address` in its own menu: the bus echoes every byte; the radio
// answers only frames for its address while the program's line runs at its
// rate (at another speed it hears nothing but noise). It takes frequency
// and mode settings (FB) and answers reads of them; a frequency field of
// five bytes.
class PtyCivRadio {
 public:
  PtyCivRadio(int master, speed_t bit_rate, uint8_t address);
  ~PtyCivRadio();
  // The frames it answered.
  int answered() const { return answered_; }

 private:
  void run();
  void take(uint8_t byte);
  void answer(const std::vector<uint8_t>& frame);
  int master_;
  speed_t bit_rate_;
  uint8_t address_;
  std::vector<uint8_t> frame_;
  uint8_t frequency_[5] = {0x00, 0x00, 0x50, 0x14, 0x00};  // 14.500.000 MHz
  uint8_t mode_ = 0x01;                                    // USB
  std::atomic<int> answered_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support
