// Interrupt-driven driver for the 8250-family UART: the line is programmed
// through the UART's registers, received bytes are collected by the
// interrupt handler into a ring buffer, and bytes are sent directly (waiting
// for the transmitter) or through a second ring drained by the interrupt.
// Four ports can be open at once, each slot with its own interrupt entry.
#include "serial/serial.h"

#include <cstdio>
#include <new>

#include "pc/machine.h"
#include "pc/uart.h"
#include "pc/uart_registers.h"
#include "state/station.h"

namespace {

using namespace serial_option;

using namespace pc::uart;
using pc::Pic;

constexpr uint16_t kInterruptOptions = kReceiveQueue | kTransmitQueue | kLineStatusIrq | kModemStatusIrq;
constexpr int kSlots = 4;

// The read time-out. On a PC the driver counts divisor x 28 polls, a few
// character times on an XT. Here the time-out is a wait on
// the clock of two character times (11 bits, the longest frame the program
// sets) plus an allowance for a USB serial adapter, which hands received
// bytes to the host in bursts: an FTDI chip holds a partial packet for its
// 16 ms latency timer, others for a 1 ms USB frame. With the allowance at
// 20 ms the time-out is 38.3 ms at 1200 bit/s and 24.6 ms at 4800 bit/s:
// longer than any gap inside a reply from such an adapter, and well under
// the 100 to 220 ms a reader waits for a reply, so a reply that ends early
// costs little. Measured on a pty whose far end holds bytes back like such an
// adapter (bench/serial_timeout_bench, 50 replies each): the longest wait for
// a byte inside a reply was 11.5 ms with a 1 ms latency timer and 17.9 ms
// with 16 ms, and no echo or reply was cut short. Two character times alone
// (18.3 ms) would leave no margin over the 16 ms adapter.
constexpr uint64_t kAdapterAllowanceUs = 20000;

// A handler pass serves one interrupt; a real 8250 never has more than a
// few pending at once. At a wrong base address the "identification" read
// is another register, which may never show "none pending": the handler
// returns after this many passes instead of looping for ever.
constexpr int kMaxHandlerPasses = 16;

// The driver's waits for the transmitter and the handshake lines: a few
// character times and an allowance for a USB adapter's modem-status
// reports, at most 2 s. A line that does not take a byte within that is
// not there (nothing connected, a wrong address, the handshake never comes).
constexpr uint64_t kWaitAllowanceUs = 100000;
constexpr uint64_t kWaitCharacters = 4;
constexpr uint64_t kMaxWaitUs = 2000000;

constexpr uint32_t kLowestBitRate = 50;

void release(SerialPort* p) {
  delete[] p->receive.start;
  delete[] p->transmit.start;
  delete p;
}

// The station's open ports, each in a slot with an interrupt entry of its
// own, and the line that keys its transmitter.
struct SerialSlots {
  SerialPort* ports[kSlots] = {};
  uint16_t ptt_line = 0;
  // The machine whose vectors the open ports hold; a station that goes
  // with a port still open takes the port's handler off its vector.
  pc::Machine* machine = nullptr;

  SerialSlots() = default;
  SerialSlots(const SerialSlots&) = delete;
  SerialSlots& operator=(const SerialSlots&) = delete;
  ~SerialSlots();
};

SerialSlots& slots(Station& station) { return station.part<SerialSlots>(); }

uint8_t in(Station& station, const SerialPort* p, uint16_t reg) {
  return station.machine().inb(static_cast<uint16_t>(p->base + reg));
}
void out(Station& station, const SerialPort* p, uint16_t reg, uint8_t v) {
  station.machine().outb(static_cast<uint16_t>(p->base + reg), v);
}

// Nothing at the port's address reads as all bits set: an 8250's line
// status never has them all (bit 7 is 0 on it).
constexpr uint8_t kNoUart = 0xFF;

// A byte waits in the receiver; never at an address with no UART, where
// "data ready" always reads set.
bool data_ready(Station& station, const SerialPort* p) {
  uint8_t lsr = in(station, p, kLineStatus);
  return lsr != kNoUart && (lsr & kLsrDataReady) != 0;
}

// The transmitter takes a byte; never at an address with no UART, which
// takes nothing whatever its status reads.
bool holding_empty(Station& station, const SerialPort* p) {
  uint8_t lsr = in(station, p, kLineStatus);
  return lsr != kNoUart && (lsr & kLsrTransmitHoldingEmpty) != 0;
}

bool make_queue(SerialQueue& q, uint16_t size) {
  if (size == 0) return false;
  q.start = new (std::nothrow) uint8_t[size];
  if (q.start == nullptr) return false;
  q.end = q.start + size;
  q.put = q.take = q.start;
  q.count = 0;
  return true;
}

void reset_queue(SerialQueue& q) {
  q.put = q.take = q.start;
  q.count = 0;
}

// Starts the transmitter with the next queued byte, if it is free and the
// handshake lines allow it.
void start_transmitter(Station& station, SerialPort* p) {
  if (p->transmit.count == 0) return;
  if (!(in(station, p, kLineStatus) & kLsrTransmitHoldingEmpty)) return;
  if (p->handshake_mask != 0) {
    p->last_msr = in(station, p, kModemStatus);
    if ((p->last_msr & p->handshake_mask) != p->handshake_mask && (p->options & kModemStatusIrq)) return;
  }
  uint8_t byte = *p->transmit.take;
  --p->transmit.count;
  if (++p->transmit.take == p->transmit.end) p->transmit.take = p->transmit.start;
  out(station, p, kData, byte);
}

void store_received(Station& station, SerialPort* p, uint8_t byte) {
  SerialQueue& q = p->receive;
  // A full queue keeps what it holds; the newest byte is dropped.
  if (q.start == nullptr || q.count == p->queue_size) return;
  p->last_received_us = station.machine().now_us();
  *q.put = byte;
  ++q.count;
  if (++q.put == q.end) q.put = q.start;
}

void serial_interrupt(Station& station, int slot) {
  SerialPort* p = slots(station).ports[slot];
  station.machine().outb(Pic::kCommandPort, Pic::kEoi);
  if (p == nullptr) return;
  uint8_t id = in(station, p, kInterruptId);
  int passes = 0;
  do {
    switch (id & kIirIdMask) {
      case kIirLineStatus:
        p->last_lsr = in(station, p, kLineStatus);
        if (p->last_lsr & kLsrBreak) reset_queue(p->receive);
        if (p->last_lsr & kLsrReceiveErrors) in(station, p, kData);
        break;
      case kIirReceivedData:
        p->last_msr = in(station, p, kModemStatus);
        store_received(station, p, in(station, p, kData));
        break;
      case kIirTransmitEmpty: start_transmitter(station, p); break;
      default:
        p->last_msr = in(station, p, kModemStatus);
        start_transmitter(station, p);
        break;
    }
    id = in(station, p, kInterruptId);
  } while (!(id & kIirNonePending) && ++passes < kMaxHandlerPasses);
}

// A slot's entry; the vector's context is the station whose port it is.
template <int Slot>
void serial_interrupt_entry(void* station) {
  serial_interrupt(*static_cast<Station*>(station), Slot);
}
using Entry = void (*)(void*);
constexpr Entry kEntryPoints[kSlots] = {serial_interrupt_entry<0>, serial_interrupt_entry<1>, serial_interrupt_entry<2>,
                                        serial_interrupt_entry<3>};

SerialSlots::~SerialSlots() {
  for (int slot = 0; slot < kSlots; ++slot) {
    SerialPort* p = ports[slot];
    if (p == nullptr) continue;
    const uint8_t vector = static_cast<uint8_t>(p->vector);
    if (machine != nullptr && machine->get_vector(vector).entry == kEntryPoints[slot])
      machine->set_vector(vector, p->saved_vector);
    release(p);
  }
}

// The MCR bits of option bits kDtr and kRts.
uint8_t mcr_bit(uint16_t line) {
  return static_cast<uint8_t>((line & kDtr ? kMcrDtr : 0) | (line & kRts ? kMcrRts : 0));
}

}  // namespace

uint16_t& serial_ptt_line(Station& station) { return slots(station).ptt_line; }

uint64_t serial_read_timeout_us(uint16_t divisor) {
  // One character of 11 bits at 115200 / divisor bit/s, twice.
  return kAdapterAllowanceUs + 2ULL * 11ULL * divisor * 1000000ULL / 115200ULL;
}

uint64_t serial_wait_bound_us(uint16_t divisor) {
  // A divisor of 0 leaves the latch's power-on rate: count it as the slowest.
  uint64_t d = divisor == 0 ? 65536 : divisor;
  uint64_t bound = kWaitAllowanceUs + kWaitCharacters * 11ULL * d * 1000000ULL / 115200ULL;
  return bound < kMaxWaitUs ? bound : kMaxWaitUs;
}

pc::LineStatus serial_line_status(Station& station, uint16_t address) {
  pc::Uart* uart = station.machine().uart_at(address);
  if (uart == nullptr || uart->backend() == nullptr) return {};
  return uart->backend()->line_status();
}

pc::Uart::Binding serial_binding(Station& station, uint16_t address) {
  pc::Uart* uart = station.machine().uart_at(address);
  if (uart != nullptr) return uart->binding();
  char text[32];
  std::snprintf(text, sizeof text, "no serial port at %.3Xh", address);
  return {text, text};
}

bool serial_rate_supported(Station& station, uint16_t address, uint16_t divisor) {
  // What serial devices run: 50 to 115200 bit/s.
  if (divisor == 0 || kBaseBitRate / divisor < kLowestBitRate) return false;
  pc::Uart* uart = station.machine().uart_at(address);
  if (uart == nullptr || uart->backend() == nullptr) return true;
  return uart->backend()->supports_rate(kBaseBitRate / divisor);
}

SerialPort* serial_open(Station& station, uint16_t address, uint16_t irq, uint16_t divisor, uint16_t options,
                        uint16_t queue_size) {
  pc::Machine& m = station.machine();
  // The driver serves the master controller's lines only.
  if (irq < 1 || irq > 7) return nullptr;
  SerialSlots& open = slots(station);
  int slot = 0;
  while (slot < kSlots && open.ports[slot] != nullptr) ++slot;
  if (slot == kSlots) return nullptr;

  SerialPort* p = new (std::nothrow) SerialPort{};
  if (p == nullptr) return nullptr;
  if (((options & kTransmitQueue) && !make_queue(p->transmit, queue_size)) ||
      ((options & kReceiveQueue) && !make_queue(p->receive, queue_size))) {
    release(p);
    return nullptr;
  }
  open.ports[slot] = p;
  open.machine = &m;
  p->slot = slot;
  p->base = address;
  p->divisor = divisor;
  p->options = options;
  p->queue_size = queue_size;
  p->read_budget = static_cast<uint16_t>(divisor * 28);
  p->modem_control_bits = mcr_bit(options & ~open.ptt_line);
  p->handshake_mask = static_cast<uint8_t>((options & kNeedCts ? kMsrCts : 0) | (options & kNeedDsr ? kMsrDsr : 0));
  p->vector = static_cast<uint16_t>(8 + irq);
  p->irq_mask = static_cast<uint8_t>(~(1u << irq));

  // The registers as found, to be put back at close.
  p->saved_ier = in(station, p, kInterruptEnable);
  p->saved_mcr = in(station, p, kModemControl);
  p->saved_lcr = in(station, p, kLineControl);
  out(station, p, kLineControl, static_cast<uint8_t>(p->saved_lcr | kLcrDivisorLatch));
  p->saved_dll = in(station, p, kDivisorLow);
  p->saved_dlm = in(station, p, kDivisorHigh);

  uint8_t line_control = static_cast<uint8_t>(options >> 8);
  m.cli();
  out(station, p, kLineControl, line_control);
  if (divisor != 0) {
    out(station, p, kLineControl, static_cast<uint8_t>(line_control | kLcrDivisorLatch));
    out(station, p, kDivisorLow, static_cast<uint8_t>(divisor & 0xFF));
    out(station, p, kDivisorHigh, static_cast<uint8_t>(divisor >> 8));
    out(station, p, kLineControl, line_control);
  }
  p->last_mcr = static_cast<uint8_t>(p->modem_control_bits | ((options & kInterruptOptions) ? kMcrOut2 : 0));
  out(station, p, kModemControl, p->last_mcr);
  m.sti();
  // Clear anything pending.
  in(station, p, kLineStatus);
  in(station, p, kData);
  in(station, p, kData);
  in(station, p, kInterruptId);
  in(station, p, kModemStatus);

  if (options & kInterruptOptions) {
    m.cli();
    p->saved_vector = m.get_vector(static_cast<uint8_t>(p->vector));
    m.set_vector(static_cast<uint8_t>(p->vector), {kEntryPoints[slot], &station});
    out(station, p, kInterruptEnable, static_cast<uint8_t>(options & kInterruptOptions));
    m.outb(Pic::kCommandPort, Pic::kEoi);
    uint8_t mask = m.inb(Pic::kMaskPort);
    m.outb(Pic::kMaskPort, static_cast<uint8_t>(mask & p->irq_mask));
    p->irq_mask = mask;
    m.sti();
    serial_flush(station, p, kFlushReceive | kFlushTransmit);
  }
  // The host has tried to open the device behind the line as the modem
  // control lines went up: a device that is not there is no port.
  if (!serial_line_status(station, address).working) {
    serial_close(station, p);
    return nullptr;
  }
  return p;
}

void serial_set_line(Station& station, SerialPort* p, uint16_t line, bool on) {
  if (p == nullptr) return;
  const uint8_t bit = mcr_bit(line);
  p->modem_control_bits = static_cast<uint8_t>(on ? p->modem_control_bits | bit : p->modem_control_bits & ~bit);
  p->last_mcr = static_cast<uint8_t>(on ? p->last_mcr | bit : p->last_mcr & ~bit);
  out(station, p, kModemControl, p->last_mcr);
}

bool serial_line_on(const SerialPort* p, uint16_t line) {
  return p != nullptr && line != 0 && (p->modem_control_bits & mcr_bit(line)) == mcr_bit(line);
}

void serial_close(Station& station, SerialPort* p) {
  pc::Machine& m = station.machine();
  if (p == nullptr) return;
  SerialPort*& slot = slots(station).ports[p->slot];
  if (slot == p) slot = nullptr;
  if (p->options & kInterruptOptions) {
    m.cli();
    m.set_vector(static_cast<uint8_t>(p->vector), p->saved_vector);
    m.outb(Pic::kMaskPort, p->irq_mask);
    if (!(in(station, p, kInterruptId) & kIirNonePending)) m.outb(Pic::kCommandPort, Pic::kEoi);
    m.sti();
  }
  out(station, p, kInterruptEnable, p->saved_ier);
  out(station, p, kModemControl, p->saved_mcr);
  out(station, p, kLineControl, static_cast<uint8_t>(p->saved_lcr | kLcrDivisorLatch));
  out(station, p, kDivisorHigh, p->saved_dlm);
  out(station, p, kDivisorLow, p->saved_dll);
  out(station, p, kLineControl, p->saved_lcr);
  release(p);
}

void serial_flush(Station& station, SerialPort* p, int which) {
  if (p == nullptr || !(p->options & kInterruptOptions)) return;
  station.machine().cli();
  if ((which & kFlushReceive) && p->receive.start != nullptr) reset_queue(p->receive);
  if ((which & kFlushTransmit) && p->transmit.start != nullptr) reset_queue(p->transmit);
  station.machine().sti();
}

namespace {

int read_within(Station& station, SerialPort* p, uint8_t* buffer, int n, uint64_t timeout_us) {
  pc::Machine& m = station.machine();
  if (p == nullptr) return 0;
  // One time-out shared by all n bytes of the call.
  uint64_t deadline = m.now_us() + timeout_us;
  auto remaining = [&] { return deadline > m.now_us() ? deadline - m.now_us() : 0; };
  int got = 0;
  if (p->receive.start != nullptr) {
    SerialQueue& q = p->receive;
    while (got < n) {
      if (q.count == 0 && !m.wait_for([&] { return q.count != 0; }, remaining())) break;
      m.cli();
      buffer[got++] = *q.take;
      --q.count;
      if (++q.take == q.end) q.take = q.start;
      m.sti();
    }
  } else {
    while (got < n) {
      if (!m.wait_for([&] { return data_ready(station, p); }, remaining())) break;
      buffer[got++] = in(station, p, kData);
      p->last_received_us = m.now_us();
    }
  }
  return got;
}

}  // namespace

int serial_read(Station& station, SerialPort* p, uint8_t* buffer, int n) {
  return p == nullptr ? 0 : read_within(station, p, buffer, n, serial_read_timeout_us(p->divisor));
}

bool serial_byte_waiting(Station& station, SerialPort* p) {
  if (p == nullptr) return false;
  return p->receive.start != nullptr ? p->receive.count != 0 : data_ready(station, p);
}

int serial_get_byte_within(Station& station, SerialPort* p, uint64_t timeout_us) {
  uint8_t byte;
  return read_within(station, p, &byte, 1, timeout_us) == 1 ? byte : -1;
}

int serial_get_byte(Station& station, SerialPort* p) {
  uint8_t byte;
  return serial_read(station, p, &byte, 1) == 1 ? byte : -1;
}

int serial_write(Station& station, SerialPort* p, const uint8_t* bytes, int n) {
  pc::Machine& m = station.machine();
  if (p == nullptr || n < 0) return -1;
  if (p->transmit.start != nullptr) {
    if (p->transmit.count + n > p->queue_size) return -1;
    m.cli();
    for (int i = 0; i < n; ++i) {
      *p->transmit.put = bytes[i];
      if (++p->transmit.put == p->transmit.end) p->transmit.put = p->transmit.start;
    }
    p->transmit.count = static_cast<uint16_t>(p->transmit.count + n);
    m.sti();
    uint8_t lsr = in(station, p, kLineStatus);
    if ((lsr & kLsrTransmitHoldingEmpty) && (lsr & kLsrTransmitterEmpty)) {
      m.cli();
      start_transmitter(station, p);
      m.sti();
    }
    return n;
  }
  // Each wait is bounded; a byte that cannot go abandons the rest. Each
  // read of the modem or line status lets the machine's time run, so the
  // waits never spin the host.
  uint64_t bound = serial_wait_bound_us(p->divisor);
  for (int i = 0; i < n; ++i) {
    if (p->handshake_mask != 0 &&
        !m.wait_for([&] { return (in(station, p, kModemStatus) & p->handshake_mask) == p->handshake_mask; }, bound))
      return -1;
    if (!m.wait_for([&] { return holding_empty(station, p); }, bound)) return -1;
    out(station, p, kData, bytes[i]);
  }
  return n;
}

int serial_put_byte(Station& station, uint8_t byte, SerialPort* p) {
  return serial_write(station, p, &byte, 1) == 1 ? 0 : -1;
}

void serial_drain(Station& station, SerialPort* p) {
  pc::Machine& m = station.machine();
  if (p == nullptr) return;
  // Each read of the line status lets the machine's time run to the end of
  // the character being sent. A transmit queue held back by a handshake
  // line that never comes up is given up after its bytes' time, twice over.
  uint64_t character_us = 11ULL * p->divisor * 1000000ULL / 115200ULL;
  uint64_t deadline = m.now_us() + 2 * (p->transmit.count + 1ULL) * character_us + kAdapterAllowanceUs;
  while ((p->transmit.count != 0 || !(in(station, p, kLineStatus) & kLsrTransmitterEmpty)) && m.now_us() < deadline)
    m.idle(1000);
}

bool serial_wait_quiet(Station& station, SerialPort* p, int max_ms,
                       const std::function<bool(const uint8_t* bytes, int length)>& complete,
                       bool (*under_way)(const uint8_t* bytes, int length)) {
  pc::Machine& m = station.machine();
  if (p == nullptr) return true;
  // The last bytes dropped, for `complete` and `under_way`: the longest
  // frame they look for fits.
  constexpr int kKept = 16;
  uint8_t kept[kKept];
  int kept_count = 0;
  bool in_frame = false;
  uint64_t deadline = m.now_us() + static_cast<uint64_t>(max_ms) * 1000;
  uint64_t timeout = serial_read_timeout_us(p->divisor);
  // A line carries one character per character time: more bytes than fit
  // in the wait come from no line at all (no UART at the address reads as
  // a byte always there, and the machine's time would never move on).
  uint64_t character_us = 10ULL * (p->divisor == 0 ? 65536ULL : p->divisor) * 1000000ULL / 115200ULL;
  uint64_t most = static_cast<uint64_t>(max_ms) * 1000 / (character_us == 0 ? 1 : character_us) + 1;
  for (uint64_t bytes = 0; m.now_us() < deadline && bytes <= most; ++bytes) {
    // The time the line has been quiet already counts: only the rest of a
    // read time-out since the last byte is waited for.
    uint64_t now = m.now_us();
    uint64_t quiet = p->last_received_us == 0 || now < p->last_received_us ? timeout : now - p->last_received_us;
    bool queued = serial_byte_waiting(station, p);
    if (!queued && quiet >= timeout && !in_frame) return true;
    // Inside a frame the line is busy until the frame ends, however long
    // its sender pauses.
    uint64_t wait = in_frame ? deadline - now : queued ? timeout : timeout - quiet;
    int c = serial_get_byte_within(station, p, wait);
    if (c < 0) return !in_frame;
    if (kept_count == kKept) {
      for (int i = 1; i < kKept; ++i) kept[i - 1] = kept[i];
      --kept_count;
    }
    kept[kept_count++] = static_cast<uint8_t>(c);
    // A byte already behind the answer is the next frame under way (a
    // second station, a radio's own broadcast): it must end too.
    if (complete != nullptr && complete(kept, kept_count) && !serial_byte_waiting(station, p)) return true;
    in_frame = under_way != nullptr && under_way(kept, kept_count);
  }
  return false;
}
