// A host serial device that can be pulled out and plugged in again (a USB
// adapter), with a simulated radio behind it while it is in (an IC-271
// unless told).
#pragma once
#include <memory>

#include "pc/serial_line.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"

namespace testing_support {

class PluggableDevice final : public pc::SerialBackend {
 public:
  explicit PluggableDevice(pc::Machine& machine, uint16_t radio_code = 0x0020)
      : radio_(sim::make_sim_radio(machine, radio_code)) {}
  void transmit(uint8_t byte) override {
    if (open_) radio_->transmit(byte);
  }
  void set_format(const pc::LineFormat& f) override { radio_->set_format(f); }
  void set_lines(bool dtr, bool rts) override {
    if (dtr || rts) {
      ++open_attempts;
      open_ = plugged;
    } else {
      open_ = false;
    }
    radio_->set_lines(dtr, rts);
  }
  uint8_t modem_lines() const override { return open_ ? radio_->modem_lines() : 0; }
  pc::LineStatus line_status() const override {
    pc::LineStatus s;
    s.device = "ttyUSB0";
    s.working = open_;
    s.lost = lost_;
    s.reason = open_ ? "" : "not found";
    return s;
  }
  void attach_to(pc::Uart& uart) {
    uart.set_backend(this);
    radio_->attach(this_receiver(uart));
  }
  void pull() {
    plugged = false;
    if (open_) lost_ = true;
    open_ = false;
  }
  void plug() { plugged = true; }
  sim::SimRadio& radio() { return *radio_; }

  bool plugged = true;
  int open_attempts = 0;

 private:
  static pc::LineReceiver* this_receiver(pc::Uart& uart) { return &uart; }
  std::unique_ptr<sim::SimRadio> radio_;
  bool open_ = false;
  bool lost_ = false;
};

}  // namespace testing_support
