// Interrupt-driven driver for the 8250-family UART.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/machine.h"
#include "pc/serial_line.h"
#include "pc/uart.h"
#include "state/serial_options.h"

class Station;

// A ring of queue-size bytes: the interrupt handler stores at `put` and
// counts up, the program takes at `take` and counts down.
struct SerialQueue {
  uint8_t* start;
  uint8_t* end;  // start + size
  uint16_t count;
  uint8_t* put;
  uint8_t* take;
};

// One open port. Zero-filled when created.
struct SerialPort {
  uint16_t base;
  uint16_t divisor;
  uint16_t options;
  uint16_t queue_size;
  uint16_t read_budget;  // divisor x 28 polls on a PC; here the time-out is serial_read_timeout_us
  SerialQueue transmit;  // present with kTransmitQueue
  SerialQueue receive;   // present with kReceiveQueue
  uint8_t irq_mask;      // bits to clear at open; then the controller's mask as found
  uint16_t vector;       // 8 + interrupt line
  uint8_t modem_control_bits;
  uint8_t handshake_mask;
  uint8_t saved_ier, saved_lcr, saved_mcr, saved_dll, saved_dlm;
  pc::Isr saved_vector;
  uint8_t last_mcr, last_msr, last_lsr;
  int slot;
  uint64_t last_received_us;  // when the last byte came in; 0: none yet
};

constexpr int kFlushReceive = 1;
constexpr int kFlushTransmit = 2;

// The read time-out of serial_read for a port at this divisor, in
// microseconds.
uint64_t serial_read_timeout_us(uint16_t divisor);
// How long the driver waits for the transmitter or a handshake line before
// it gives a byte up: a few character times, at most 2 s.
uint64_t serial_wait_bound_us(uint16_t divisor);

// What the host knows of the device behind the UART at `address` (always
// working when there is no UART or nothing is connected).
pc::LineStatus serial_line_status(Station& station, uint16_t address);
// What the host bound the UART at `address` to (pc::Uart::Binding; empty
// names before the host bound it), or "no serial port at 2F0h".
pc::Uart::Binding serial_binding(Station& station, uint16_t address);
// Whether the device behind the line can run at 115200 / divisor bit/s.
bool serial_rate_supported(Station& station, uint16_t address, uint16_t divisor);

// The modem control line that keys the station's transmitter (--ptt), as
// its option bit (kRts or kDtr); 0 for none. serial_open leaves that line
// off whatever the options say, and only serial_set_line turns it on.
uint16_t& serial_ptt_line(Station& station);

SerialPort* serial_open(Station& station, uint16_t address, uint16_t irq, uint16_t divisor, uint16_t options,
                        uint16_t queue_size);
// Turns a modem control line (kRts or kDtr) on or off; whether it is on.
void serial_set_line(Station& station, SerialPort* port, uint16_t line, bool on);
bool serial_line_on(const SerialPort* port, uint16_t line);
void serial_close(Station& station, SerialPort* port);
void serial_flush(Station& station, SerialPort* port, int which);
int serial_read(Station& station, SerialPort* port, uint8_t* buffer, int n);
int serial_get_byte(Station& station, SerialPort* port);
// As serial_get_byte, waiting `timeout_us` for the byte instead of the
// read time-out.
int serial_get_byte_within(Station& station, SerialPort* port, uint64_t timeout_us);
// n, or -1 when a transmit queue has no room, or when the line did not take
// a byte within serial_wait_bound_us (the bytes after it are not sent).
int serial_write(Station& station, SerialPort* port, const uint8_t* bytes, int n);
int serial_put_byte(Station& station, uint8_t byte, SerialPort* port);
// Waits until the last byte written has left the transmitter (with no
// transmit queue: the UART's transmitter-empty bit). A pause after a byte
// starts from here, not from the moment the byte went into the holding
// register.
void serial_drain(Station& station, SerialPort* port);
// Whether a received byte waits to be read.
bool serial_byte_waiting(Station& station, SerialPort* port);
// Reads and drops received bytes until none has come for one read time-out
// (the line is quiet) or `max_ms` have passed. True when the line went
// quiet. A line that has been quiet for a read time-out already returns at
// once; so does one on which the bytes dropped end `complete` (a whole
// answer: its sender has finished), when given, and nothing has come in
// behind them. While the bytes dropped end `under_way` (inside a frame),
// when given, a quiet read time-out does not end the wait: the frame must
// end first.
bool serial_wait_quiet(Station& station, SerialPort* port, int max_ms,
                       const std::function<bool(const uint8_t* bytes, int length)>& complete = nullptr,
                       bool (*under_way)(const uint8_t* bytes, int length) = nullptr);
