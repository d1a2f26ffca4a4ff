#include "pc/uart.h"

#include "pc/machine.h"

namespace pc {

using namespace uart;

Uart::Uart(Machine& machine, uint16_t base, int irq_line) : machine_(machine), base_(base), irq_line_(irq_line) {
  ports_ = machine_.bus().attach(base, kRegisterCount, this);
}

Uart::~Uart() {
  if (tx_event_ != 0) machine_.cancel(tx_event_);
  if (backend_ != nullptr) backend_->attach(nullptr);
}

void Uart::set_backend(SerialBackend* backend) {
  if (backend_ != nullptr) backend_->attach(nullptr);
  backend_ = backend;
  if (backend_ == nullptr) return;
  backend_->attach(this);
  told_format_ = format();
  told_dtr_ = (mcr_ & kMcrDtr) != 0;
  told_rts_ = (mcr_ & kMcrRts) != 0;
  backend_->set_format(told_format_);
  backend_->set_lines(told_dtr_, told_rts_);
}

LineFormat line_format(uint16_t divisor, uint8_t lcr) {
  LineFormat f;
  f.bit_rate = divisor == 0 ? 0 : kBaseBitRate / divisor;
  f.data_bits = 5 + (lcr & kLcrWordLengthMask);
  f.stop_bits = (lcr & kLcrTwoStopBits) ? 2 : 1;
  if (!(lcr & kLcrParityEnable)) {
    f.parity = 'N';
  } else if (lcr & kLcrStickParity) {
    f.parity = (lcr & kLcrEvenParity) ? 'S' : 'M';
  } else {
    f.parity = (lcr & kLcrEvenParity) ? 'E' : 'O';
  }
  return f;
}

LineFormat Uart::format() const { return line_format(divisor(), lcr_); }

uint8_t Uart::modem_status_lines() const {
  if (mcr_ & kMcrLoop) {
    uint8_t lines = 0;
    if (mcr_ & kMcrRts) lines |= kMsrCts;
    if (mcr_ & kMcrDtr) lines |= kMsrDsr;
    if (mcr_ & kMcrOut1) lines |= kMsrRing;
    if (mcr_ & kMcrOut2) lines |= kMsrDcd;
    return lines;
  }
  // The device's own lines; nothing connected leaves the inputs low.
  return backend_ != nullptr ? static_cast<uint8_t>(backend_->modem_lines() & 0xF0) : 0;
}

uint8_t Uart::interrupt_id() const {
  if ((ier_ & kIerLineStatus) && (lsr_ & kLsrErrors)) return kIirLineStatus;
  if ((ier_ & kIerReceivedData) && (lsr_ & kLsrDataReady)) return kIirReceivedData;
  if ((ier_ & kIerTransmitEmpty) && thre_interrupt_) return kIirTransmitEmpty;
  if ((ier_ & kIerModemStatus) && msr_deltas_) return kIirModemStatus;
  return kIirNonePending;
}

void Uart::update_interrupt() {
  bool pending = (interrupt_id() & kIirNonePending) == 0;
  machine_.pic().set_line(irq_line_, pending && (mcr_ & kMcrOut2));
}

uint8_t Uart::in(uint16_t port) {
  uint8_t value = 0xFF;
  switch (port - base_) {
    case kData:
      if (lcr_ & kLcrDivisorLatch) return dll_;
      value = rbr_;
      lsr_ = static_cast<uint8_t>(lsr_ & ~kLsrDataReady);
      break;
    case kInterruptEnable: return (lcr_ & kLcrDivisorLatch) ? dlm_ : ier_;
    case kInterruptId:
      value = interrupt_id();
      if (value == kIirTransmitEmpty) thre_interrupt_ = false;
      break;
    case kLineControl: return lcr_;
    case kModemControl: return mcr_;
    case kLineStatus:
      // A driver waiting for the transmitter reads this register again and
      // again: let the machine's time run to the end of the character
      // instead of answering "busy" at the same instant for ever.
      if (shifting_) machine_.wait_until(shift_done_us_);
      value = lsr_;
      lsr_ = static_cast<uint8_t>(lsr_ & ~kLsrErrors);
      break;
    case kModemStatus: {
      uint8_t lines = modem_status_lines();
      // Changes since the last read: CTS, DSR and DCD each way, RI on its
      // trailing edge.
      uint8_t changed = static_cast<uint8_t>(lines ^ last_lines_);
      if (changed & kMsrCts) msr_deltas_ |= kMsrDeltaCts;
      if (changed & kMsrDsr) msr_deltas_ |= kMsrDeltaDsr;
      if ((changed & kMsrRing) && !(lines & kMsrRing)) msr_deltas_ |= kMsrTrailingRing;
      if (changed & kMsrDcd) msr_deltas_ |= kMsrDeltaDcd;
      last_lines_ = lines;
      value = static_cast<uint8_t>(lines | msr_deltas_);
      msr_deltas_ = 0;
      break;
    }
    case kScratch: return scratch_;
  }
  update_interrupt();
  return value;
}

void Uart::out(uint16_t port, uint8_t value) {
  switch (port - base_) {
    case kData:
      if (lcr_ & kLcrDivisorLatch) {
        dll_ = value;
        return;
      }
      write_holding(value);
      break;
    case kInterruptEnable:
      if (lcr_ & kLcrDivisorLatch) {
        dlm_ = value;
        return;
      }
      // Enabling the transmitter interrupt while the holding register is
      // empty raises it at once.
      if ((value & kIerTransmitEmpty) && !(ier_ & kIerTransmitEmpty) && (lsr_ & kLsrTransmitHoldingEmpty))
        thre_interrupt_ = true;
      ier_ = static_cast<uint8_t>(value & kIerMask);
      break;
    case kLineControl:
      lcr_ = value;
      if (!(lcr_ & kLcrDivisorLatch)) notify_format();
      break;
    case kModemControl:
      mcr_ = static_cast<uint8_t>(value & kMcrMask);
      notify_lines();
      break;
    case kScratch: scratch_ = value; return;
    default: return;  // the status registers are read-only
  }
  update_interrupt();
}

void Uart::write_holding(uint8_t value) {
  thre_interrupt_ = false;
  // The transmitter holds one character: a byte written while it is still
  // busy is lost, as it is to a driver that does not wait for THRE.
  if (shifting_) return;
  thr_ = value;
  lsr_ = static_cast<uint8_t>(lsr_ & ~(kLsrTransmitHoldingEmpty | kLsrTransmitterEmpty));
  start_character();
}

void Uart::start_character() {
  uint64_t now = machine_.now_us();
  uint64_t length = format().char_time_us();
  // A driver that reloads as soon as it sees the register empty keeps the
  // line busy back to back; the host waking a little late must not stretch
  // the line's own timing.
  uint64_t start = now;
  if (now >= shift_done_us_ && now - shift_done_us_ < length) start = shift_done_us_;
  tsr_ = thr_;
  shifting_ = true;
  shift_done_us_ = start + length;
  tx_event_ = machine_.schedule_at(shift_done_us_, [this] { character_sent(); });
}

void Uart::character_sent() {
  tx_event_ = 0;
  shifting_ = false;
  lsr_ |= kLsrTransmitHoldingEmpty | kLsrTransmitterEmpty;
  thre_interrupt_ = true;
  uint8_t byte = tsr_;
  update_interrupt();
  if (mcr_ & kMcrLoop) {
    take_character(byte);
  } else if (backend_ != nullptr) {
    backend_->transmit(byte);
  }
}

void Uart::receive(uint8_t byte) {
  if (mcr_ & kMcrLoop) return;  // in loopback the receiver hears only the transmitter
  take_character(byte);
}

void Uart::take_character(uint8_t byte) {
  if (lsr_ & kLsrDataReady) lsr_ |= kLsrOverrun;  // the unread byte is lost
  rbr_ = byte;
  lsr_ |= kLsrDataReady;
  update_interrupt();
}

void Uart::receive_framing_error() {
  if (mcr_ & kMcrLoop) return;
  if (lsr_ & kLsrDataReady) lsr_ |= kLsrOverrun;
  rbr_ = 0x00;
  lsr_ |= kLsrDataReady | kLsrFramingError;
  update_interrupt();
}

void Uart::notify_format() {
  LineFormat f = format();
  if (f == told_format_) return;
  told_format_ = f;
  if (backend_ != nullptr) backend_->set_format(f);
}

void Uart::notify_lines() {
  bool dtr = (mcr_ & kMcrDtr) != 0;
  bool rts = (mcr_ & kMcrRts) != 0;
  if (dtr == told_dtr_ && rts == told_rts_) return;
  told_dtr_ = dtr;
  told_rts_ = rts;
  if (backend_ != nullptr) backend_->set_lines(dtr, rts);
}

}  // namespace pc
