// What lies at the far end of a UART's serial line: a host serial device or
// a simulated radio. The UART hands each byte to its backend once the byte
// has left the transmitter (at the programmed bit rate), and tells it the
// line format and the modem-control lines; the backend delivers the bytes
// it receives to the UART's receiver through a LineReceiver.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

struct LineFormat {
  uint32_t bit_rate = 0;  // 115200 / divisor; 0 while the divisor is 0
  int data_bits = 8;
  char parity = 'N';  // 'N', 'O', 'E', 'M', 'S'
  int stop_bits = 1;
  // Time one character takes on the line: start bit, data, parity, stop bits.
  uint64_t char_time_us() const {
    if (bit_rate == 0) return 0;
    int bits = 1 + data_bits + (parity == 'N' ? 0 : 1) + stop_bits;
    return (static_cast<uint64_t>(bits) * 1000000ULL + bit_rate - 1) / bit_rate;
  }
  bool operator==(const LineFormat&) const = default;
};

// The UART's receiving side, as a backend sees it.
class LineReceiver {
 public:
  virtual ~LineReceiver() = default;
  // A character has arrived complete (its stop bit ended now).
  virtual void receive(uint8_t byte) = 0;
  // A character arrived damaged (wrong speed or format on the line).
  virtual void receive_framing_error() = 0;
};

// What the host knows of the device behind a line. A simulated radio is
// always there; a host serial device may fail to open or vanish.
struct LineStatus {
  bool working = true;  // the device is open (or needs no opening)
  bool lost = false;    // it was open and went away (a USB adapter pulled)
  std::string device;   // its short name for messages ("ttyUSB0"); "" for none
  std::string reason;   // why it is not working, a few words ("not found")
};

// Modem status lines as the 8250 shows them in the upper half of its modem
// status register.
constexpr uint8_t kLineCts = 0x10;
constexpr uint8_t kLineDsr = 0x20;
constexpr uint8_t kLineRing = 0x40;
constexpr uint8_t kLineDcd = 0x80;

class SerialBackend {
 public:
  virtual ~SerialBackend() = default;
  // Set by the UART when the backend is attached; nullptr when detached.
  void attach(LineReceiver* receiver) { receiver_ = receiver; }
  // A character has left the transmitter (its stop bit ended now).
  virtual void transmit(uint8_t byte) = 0;
  virtual void set_format(const LineFormat& format) = 0;
  virtual void set_lines(bool dtr, bool rts) = 0;
  // The far end's modem lines (kLineCts ...). A simulated radio, like a
  // device on a cable with its handshake lines wired, has them up.
  virtual uint8_t modem_lines() const { return kLineCts | kLineDsr | kLineDcd; }
  virtual LineStatus line_status() const { return {}; }
  // Whether the device can run the line at this bit rate.
  virtual bool supports_rate(uint32_t bit_rate) const { return bit_rate > 0; }

 protected:
  LineReceiver* receiver() const { return receiver_; }

 private:
  LineReceiver* receiver_ = nullptr;
};

}  // namespace pc
