/*
 * Port accesses search the attached ranges in order, so where two overlap the one attached first
 * answers. Handles keep a plain pointer to the bus, which must outlive them.
 */
#include "pc/io_bus.h"

namespace pc {

PortHandle::PortHandle(IoBus* bus, uint16_t first, uint16_t count, IoDevice* device) : bus_(bus), device_(device) {
  bus_->ranges_.push_back({first, count, device});
}

PortHandle::PortHandle(PortHandle&& other) noexcept : bus_(other.bus_), device_(other.device_) {
  // Emptied, the source detaches nothing when destroyed; otherwise it would drop the range this
  // handle now holds.
  other.bus_ = nullptr;
  other.device_ = nullptr;
}

PortHandle& PortHandle::operator=(PortHandle&& other) noexcept {
  if (this != &other) {
    release();
    bus_ = other.bus_;
    device_ = other.device_;
    other.bus_ = nullptr;
    other.device_ = nullptr;
  }
  return *this;
}

PortHandle::~PortHandle() { release(); }

void PortHandle::release() {
  if (bus_ != nullptr) bus_->detach(device_);
  bus_ = nullptr;
  device_ = nullptr;
}

PortHandle IoBus::attach(uint16_t first, uint16_t count, IoDevice* device) {
  return PortHandle(this, first, count, device);
}

IoDevice* IoBus::find(uint16_t port) {
  for (const Range& r : ranges_) {
    // With first 3F8h and count 8, port 3FFh gives 7 and matches; 400h gives 8 and does not.
    if (port >= r.first && port - r.first < r.count) return r.device;
  }
  return nullptr;
}

void IoBus::detach(IoDevice* device) {
  // Removes every range of this device, also those attached through other handles.
  ranges_.remove_if([device](const Range& r) { return r.device == device; });
}

uint8_t IoBus::in(uint16_t port) {
  IoDevice* d = find(port);
  return d != nullptr ? d->in(port) : 0xFF;
}

void IoBus::out(uint16_t port, uint8_t value) {
  IoDevice* d = find(port);
  if (d != nullptr) d->out(port, value);
}

}  // namespace pc
