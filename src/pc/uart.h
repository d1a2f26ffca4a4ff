// The 8250 UART as far as a driver can observe it: divisor latch, line and
// modem control, interrupt enable and identification, line and modem status,
// the receive buffer and the transmitter. Where the transmitted bytes go is
// a SerialBackend (a host serial device or a simulated radio); what comes
// back arrives through the LineReceiver side. The interrupt output goes to
// the 8259 through OUT2, as on the PC's serial adapters.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "pc/io_bus.h"
#include "pc/serial_line.h"
#include "pc/uart_registers.h"

namespace pc {

// The line a divisor and a line-control value give (the bit rate is
// 115200 / divisor; 0 for a zero divisor).
LineFormat line_format(uint16_t divisor, uint8_t lcr);

class Machine;

class Uart final : public IoDevice, public LineReceiver {
 public:
  // Attaches the eight registers at `base` to the machine's bus; the
  // interrupt output drives 8259 line `irq_line`.
  Uart(Machine& machine, uint16_t base, int irq_line);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  // What is at the far end of the line; nullptr for nothing. The backend
  // is told the current format and modem-control lines at once.
  void set_backend(SerialBackend* backend);
  SerialBackend* backend() const { return backend_; }

  // What the host bound the port to, in words for the operator: the whole
  // name ("/dev/serial/by-id/usb-FTDI_..." with the kernel's name for it)
  // and a short one for narrow places ("ttyUSB0"). Set at start-up; empty
  // until then.
  struct Binding {
    std::string name;
    std::string short_name;
  };
  void set_binding(Binding binding) { binding_ = std::move(binding); }
  const Binding& binding() const { return binding_; }

  uint16_t base() const { return base_; }
  int irq_line() const { return irq_line_; }
  LineFormat format() const;
  uint16_t divisor() const { return static_cast<uint16_t>(dlm_ << 8 | dll_); }
  // Register values without the side effects of a read.
  uint8_t line_control() const { return lcr_; }
  uint8_t modem_control() const { return mcr_; }
  uint8_t interrupt_enable() const { return ier_; }
  // Whether `port` is one of this UART's registers.
  bool decodes(uint16_t port) const { return port >= base_ && port < base_ + uart::kRegisterCount; }

  // ---- IoDevice
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  // ---- LineReceiver
  void receive(uint8_t byte) override;
  void receive_framing_error() override;

 private:
  uint8_t interrupt_id() const;
  void update_interrupt();
  void take_character(uint8_t byte);
  void write_holding(uint8_t value);
  void start_character();
  void character_sent();
  void notify_format();
  void notify_lines();
  uint8_t modem_status_lines() const;

  Machine& machine_;
  uint16_t base_;
  int irq_line_;
  PortHandle ports_;
  SerialBackend* backend_ = nullptr;
  Binding binding_;

  uint8_t rbr_ = 0;
  uint8_t thr_ = 0;
  uint8_t tsr_ = 0;
  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t lsr_ = uart::kLsrTransmitHoldingEmpty | uart::kLsrTransmitterEmpty;
  uint8_t msr_deltas_ = 0;
  uint8_t last_lines_ = 0;  // the modem lines at the last status read
  uint8_t scratch_ = 0;
  uint8_t dll_ = 0;
  uint8_t dlm_ = 0;
  // Transmit-holding-empty interrupt: raised when the holding register
  // empties, cleared by writing it or by reading the identification that
  // reports it.
  bool thre_interrupt_ = false;
  bool shifting_ = false;       // a character is in the shift register
  uint64_t shift_done_us_ = 0;  // when it leaves the line
  uint64_t tx_event_ = 0;
  LineFormat told_format_{};
  bool told_dtr_ = false, told_rts_ = false;
};

}  // namespace pc
