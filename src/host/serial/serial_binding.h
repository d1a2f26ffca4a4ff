// Binds the machine's four UARTs to host devices, as TOVRIL_COM1 to
// TOVRIL_COM4 say: a serial device path (default /dev/ttyS0 to /dev/ttyS3),
// "sim" for a simulated radio of the selected model, or "none". With
// TOVRIL_COM1 unset and no settings file in the current directory, COM1 is
// a simulated radio, so that a first run shows a live display.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "pc/serial_line.h"
#include "pc/uart.h"
#include "state/station.h"

namespace host {

class SerialTrace;
class TracedLine;

class SerialBindings {
 public:
  // `lookup` reads a variable of the host's environment.
  using Lookup = std::function<std::optional<std::string>(const std::string&)>;
  // The UARTs of `station`'s machine. With a `trace`, every port's bytes
  // are written to it (serial_trace.h).
  explicit SerialBindings(Station& station, Lookup lookup = {}, SerialTrace* trace = nullptr);
  ~SerialBindings();
  SerialBindings(const SerialBindings&) = delete;
  SerialBindings& operator=(const SerialBindings&) = delete;

  // What COMi (0-based) is bound to; nullptr for none.
  pc::SerialBackend* backend(int i) const { return backends_[i].get(); }
  // What the UART of COMi talks to: the backend, or the trace in front of it.
  pc::SerialBackend* line(int i) const;

 private:
  pc::Machine& machine_;
  std::array<std::unique_ptr<pc::SerialBackend>, pc::Machine::kComPorts> backends_;
  std::array<std::unique_ptr<TracedLine>, pc::Machine::kComPorts> traced_;
};

// How a TOVRIL_COMn value is named to the operator.
pc::Uart::Binding binding_of(const std::string& what);

// A line to a simulated radio of the model `station`'s settings name, made
// anew whenever the program opens the port after the model has changed.
class SimLine final : public pc::SerialBackend {
 public:
  explicit SimLine(Station& station);
  ~SimLine() override;
  void transmit(uint8_t byte) override;
  void set_format(const pc::LineFormat& format) override;
  void set_lines(bool dtr, bool rts) override;
  pc::SerialBackend* radio() const;

 private:
  void refresh();
  Station& station_;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
