// The I/O bus: inb/outb dispatch by port address. Devices attach a range of
// ports and get a handle that detaches them when it is destroyed. An address
// with no device reads FFh and ignores writes, as on the real bus.
#pragma once
#include <cstdint>
#include <list>

namespace pc {

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

class IoBus;

class PortHandle {
 public:
  PortHandle() = default;
  PortHandle(IoBus* bus, uint16_t first, uint16_t count, IoDevice* device);
  PortHandle(PortHandle&& other) noexcept;
  PortHandle& operator=(PortHandle&& other) noexcept;
  PortHandle(const PortHandle&) = delete;
  PortHandle& operator=(const PortHandle&) = delete;
  ~PortHandle();

 private:
  void release();
  IoBus* bus_ = nullptr;
  IoDevice* device_ = nullptr;
};

class IoBus {
 public:
  [[nodiscard]] PortHandle attach(uint16_t first, uint16_t count, IoDevice* device);
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

 private:
  friend class PortHandle;
  struct Range {
    uint16_t first;
    uint16_t count;
    IoDevice* device;
  };
  IoDevice* find(uint16_t port);
  void detach(IoDevice* device);
  std::list<Range> ranges_;
};

}  // namespace pc
