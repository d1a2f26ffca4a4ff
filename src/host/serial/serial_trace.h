// The serial trace (--trace=FILE, TOVRIL_TRACE, appended to with a line
// for each run): every byte to and from each serial port, as seen at the
// host end of the UART, one line per burst:
//
//     1234.567 COM1 TX  FE FE 20 E0 05 00 00 25 14 00 FD  |.. ....%...|
//
// milliseconds since the program started, the port, TX (to the radio) or
// RX (from it), the bytes in hex and as printable characters. A burst ends
// after a silence of more than kBurstGapUs in its direction, or at 32 bytes;
// its line is written and flushed at once, so that a program that is
// killed leaves its trace behind. The line settings and the modem-control
// lines are traced as they change. With no trace no TracedLine exists, and
// the bytes take their usual way.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "pc/serial_line.h"

namespace host {

class SerialTrace {
 public:
  // nullptr (with `error` set) when the file cannot be written: not a
  // regular file or a terminal, or its first line does not go down.
  static std::unique_ptr<SerialTrace> open(const std::string& path, std::string* error);
  // Writes to `file`, named `path` in the line that says it failed.
  SerialTrace(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  ~SerialTrace();
  SerialTrace(const SerialTrace&) = delete;
  SerialTrace& operator=(const SerialTrace&) = delete;

  // One line: time, port, then `text`. The first that cannot be written
  // is told to the operator, and the trace ends there.
  void line(uint64_t time_us, const std::string& port, const std::string& text);

 private:
  std::FILE* file_;
  std::string path_;
  bool failed_ = false;
};

// A serial line with the trace between the UART and the line's far end.
class TracedLine final : public pc::SerialBackend, public pc::LineReceiver {
 public:
  static constexpr uint64_t kBurstGapUs = 20000;
  static constexpr size_t kBurstMax = 32;

  TracedLine(pc::Machine& machine, SerialTrace& trace, std::string port, pc::SerialBackend& far_end);
  ~TracedLine() override;
  TracedLine(const TracedLine&) = delete;
  TracedLine& operator=(const TracedLine&) = delete;

  // ---- SerialBackend (the UART's side)
  void transmit(uint8_t byte) override;
  void set_format(const pc::LineFormat& format) override;
  void set_lines(bool dtr, bool rts) override;

  // ---- LineReceiver (the far end's side)
  void receive(uint8_t byte) override;
  void receive_framing_error() override;

 private:
  struct Burst {
    const char* direction;
    uint64_t start_us = 0;
    uint64_t last_us = 0;
    uint8_t bytes[kBurstMax] = {};
    size_t count = 0;
    uint64_t end_event = 0;
  };
  void add(Burst& burst, uint8_t byte);
  void finish(Burst& burst);

  pc::Machine& machine_;
  SerialTrace& trace_;
  std::string port_;
  pc::SerialBackend& far_end_;
  pc::LineFormat format_{};
  bool dtr_ = false, rts_ = false;
  Burst tx_{"TX"};
  Burst rx_{"RX"};
};

}  // namespace host
