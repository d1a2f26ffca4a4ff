#include "host/serial/serial_trace.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/operator/tell_operator.h"
#include "host/system/files.h"

namespace host {

std::unique_ptr<SerialTrace> SerialTrace::open(const std::string& path, std::string* error) {
  // Appended to, so that TOVRIL_TRACE set for a session keeps every run,
  // each after a line of its own. Close-on-exec: a shell started by EXEC
  // or Alt-Z does not inherit it.
  std::FILE* file = open_output_file(path, true, *error);
  if (file == nullptr) return nullptr;
  char started[32] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
  // The run's first line shows at once whether the trace can be written
  // at all (a full disk, /dev/full).
  if (std::fprintf(file, "# tovril %s serial trace, started %s: ms since start, port, TX to the radio / RX from it\n",
                   TOVRIL_VERSION, started) < 0 ||
      std::fflush(file) != 0) {
    *error = std::strerror(errno);
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<SerialTrace>(file, path);
}

SerialTrace::~SerialTrace() { std::fclose(file_); }

void SerialTrace::line(uint64_t time_us, const std::string& port, const std::string& text) {
  if (failed_) return;
  if (std::fprintf(file_, "%10llu.%03llu %s %s\n", static_cast<unsigned long long>(time_us / 1000),
                   static_cast<unsigned long long>(time_us % 1000), port.c_str(), text.c_str()) >= 0 &&
      std::fflush(file_) == 0)
    return;
  // Said once; the program goes on without its trace.
  failed_ = true;
  tell_operator("tovril: cannot write the trace " + path_ + ": " + std::strerror(errno) + "; the trace stops here\n");
}

TracedLine::TracedLine(pc::Machine& machine, SerialTrace& trace, std::string port, pc::SerialBackend& far_end)
    : machine_(machine), trace_(trace), port_(std::move(port)), far_end_(far_end) {
  far_end_.attach(this);
}

TracedLine::~TracedLine() {
  finish(tx_);
  finish(rx_);
  far_end_.attach(nullptr);
}

void TracedLine::add(Burst& burst, uint8_t byte) {
  uint64_t now = machine_.now_us();
  // Times are those of each character's end: the silence between two is
  // what lies beyond one character's time.
  uint64_t limit = format_.char_time_us() + kBurstGapUs;
  if (burst.count > 0 && (burst.count == kBurstMax || now - burst.last_us > limit)) finish(burst);
  if (burst.count == 0) burst.start_us = now;
  burst.bytes[burst.count++] = byte;
  burst.last_us = now;
  // The line is written once the silence after the last byte is long
  // enough, whether or not another byte comes.
  if (burst.end_event != 0) machine_.cancel(burst.end_event);
  burst.end_event = machine_.schedule_in(limit + 1, [this, &burst] {
    burst.end_event = 0;
    finish(burst);
  });
}

void TracedLine::finish(Burst& burst) {
  if (burst.end_event != 0) {
    machine_.cancel(burst.end_event);
    burst.end_event = 0;
  }
  if (burst.count == 0) return;
  std::string hex, text;
  for (size_t i = 0; i < burst.count; ++i) {
    char h[4];
    std::snprintf(h, sizeof h, "%02X ", burst.bytes[i]);
    hex += h;
    uint8_t b = burst.bytes[i];
    text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
  }
  trace_.line(burst.start_us, port_, std::string(burst.direction) + "  " + hex + " |" + text + "|");
  burst.count = 0;
}

void TracedLine::transmit(uint8_t byte) {
  // The program starting to talk ends what the radio was saying; the echo
  // of what it sends (CI-V) then starts a line of its own.
  bool tx_silent = tx_.count == 0 || machine_.now_us() - tx_.last_us > format_.char_time_us() + kBurstGapUs;
  if (tx_silent) finish(rx_);
  add(tx_, byte);
  far_end_.transmit(byte);
}

void TracedLine::receive(uint8_t byte) {
  add(rx_, byte);
  if (receiver() != nullptr) receiver()->receive(byte);
}

void TracedLine::receive_framing_error() {
  finish(rx_);
  trace_.line(machine_.now_us(), port_, "RX  framing error (wrong speed or format on the line)");
  if (receiver() != nullptr) receiver()->receive_framing_error();
}

void TracedLine::set_format(const pc::LineFormat& format) {
  // A zero divisor (the line not yet set up) is no line setting worth a line.
  if (format == format_ || format.bit_rate == 0) {
    format_ = format;
    far_end_.set_format(format);
    return;
  }
  finish(tx_);
  finish(rx_);
  char text[64];
  std::snprintf(text, sizeof text, "line %u bit/s %d%c%d", format.bit_rate, format.data_bits, format.parity,
                format.stop_bits);
  trace_.line(machine_.now_us(), port_, text);
  format_ = format;
  far_end_.set_format(format);
}

void TracedLine::set_lines(bool dtr, bool rts) {
  if (dtr == dtr_ && rts == rts_) {
    far_end_.set_lines(dtr, rts);
    return;
  }
  dtr_ = dtr;
  rts_ = rts;
  finish(tx_);
  finish(rx_);
  trace_.line(machine_.now_us(), port_, std::string("DTR ") + (dtr ? "on" : "off") + ", RTS " + (rts ? "on" : "off"));
  far_end_.set_lines(dtr, rts);
}

}  // namespace host
