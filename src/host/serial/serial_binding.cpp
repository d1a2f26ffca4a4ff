/*
 * Reads one setting per COM port and puts a SimLine, a SerialDevice or nothing behind that UART,
 * with a TracedLine in front when there is a trace. SimLine keeps the last format and line states
 * itself, so that a simulated radio made later starts with them. Radios are made or exchanged in
 * refresh() alone, which set_format and a raised DTR or RTS call; bytes sent while there is no
 * radio are dropped.
 */
#include "host/serial/serial_binding.h"

#include <cstdlib>
#include <filesystem>

#include "state/catalogue.h"
#include "state/settings.h"
#include "host/options/options.h"
#include "host/serial/serial_device.h"
#include "host/serial/serial_trace.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"
#include "state/station.h"

namespace host {

struct SimLine::State {
  std::unique_ptr<sim::SimRadio> radio;
  uint16_t code = 0;
  const RadioModel* model = nullptr;
  pc::LineFormat format{};
  bool dtr = false, rts = false;
};

SimLine::SimLine(Station& station) : station_(station), state_(std::make_unique<State>()) {}
SimLine::~SimLine() = default;

pc::SerialBackend* SimLine::radio() const { return state_->radio.get(); }

void SimLine::refresh() {
  const RadioModel* model = current_model(station_);
  // The radio is kept while both the code and the model are those it was made for; a null radio is
  // tried again at each call.
  if (state_->radio != nullptr && state_->code == station_.settings.radio_code && state_->model == model) return;
  state_->code = station_.settings.radio_code;
  state_->model = model;
  // A CI-V radio its owner set to another bus address is still the model
  // the settings name, with that model's frequency field.
  if (model != nullptr && radio_family(station_.settings.radio_code) == Family::civ && model->code != station_.settings.radio_code) {
    // The low byte of the code serves as the bus address: 0x0158 would give 0x58.
    state_->radio = sim::make_civ_sim(station_.machine(), static_cast<uint8_t>(station_.settings.radio_code & 0xFF), model->four_byte_freq);
  } else {
    state_->radio = sim::make_sim_radio(station_.machine(), station_.settings.radio_code);
  }
  if (state_->radio == nullptr) return;
  state_->radio->attach(receiver());
  state_->radio->set_format(state_->format);
  state_->radio->set_lines(state_->dtr, state_->rts);
}

void SimLine::transmit(uint8_t byte) {
  if (state_->radio != nullptr) state_->radio->transmit(byte);
}

void SimLine::set_format(const pc::LineFormat& format) {
  // Stored before refresh(), which hands this format to a radio it makes.
  state_->format = format;
  refresh();
  if (state_->radio != nullptr) state_->radio->set_format(format);
}

void SimLine::set_lines(bool dtr, bool rts) {
  state_->dtr = dtr;
  state_->rts = rts;
  // Dropping both lines makes no new radio, but the present one still hears of it.
  if (dtr || rts) refresh();
  if (state_->radio != nullptr) state_->radio->set_lines(dtr, rts);
}

pc::Uart::Binding binding_of(const std::string& what) {
  if (what == "none") return {"nothing (none)", "nothing"};
  if (what == "sim") return {"a simulated radio (sim)", "simulated radio"};
  // A stable name (/dev/serial/by-id/...) is a link: the kernel's own name
  // for the device goes with it, as --list-ports shows it.
  std::error_code error;
  std::filesystem::path target = std::filesystem::canonical(what, error);
  std::string device = error ? what : target.string();
  if (device.rfind("/dev/", 0) == 0) device.erase(0, 5);
  // A path that does not resolve, or is no link, is named once; a link to /dev/ttyUSB0 gets "
  // (ttyUSB0)" after it.
  if (error || target == std::filesystem::path(what)) return {what, device};
  return {what + " (" + device + ")", device};
}

SerialBindings::SerialBindings(Station& station, Lookup lookup, SerialTrace* trace) : machine_(station.machine()) {
  pc::Machine& machine = machine_;
  if (!lookup) lookup = host_environment;
  for (int i = 0; i < pc::Machine::kComPorts; ++i) {
    std::string label = "COM" + std::to_string(i + 1);
    std::optional<std::string> value = lookup("TOVRIL_" + label);
    std::string what;
    // An empty value counts as unset, so COM1 then falls to /dev/ttyS0.
    if (value.has_value() && !value->empty()) {
      what = *value;
    } else {
      what = "/dev/ttyS" + std::to_string(i);
    }
    machine.com(i).set_binding(binding_of(what));
    if (what == "none") continue;
    if (what == "sim") {
      backends_[i] = std::make_unique<SimLine>(station);
    } else {
      backends_[i] = std::make_unique<SerialDevice>(station, what, label);
    }
    // The traced line refers to the backend, which must outlive it: traced_ is declared after
    // backends_ and so destroyed first.
    if (trace != nullptr) traced_[i] = std::make_unique<TracedLine>(machine, *trace, label, *backends_[i]);
    machine.com(i).set_backend(line(i));
  }
}

pc::SerialBackend* SerialBindings::line(int i) const {
  if (traced_[i] != nullptr) return traced_[i].get();
  return backends_[i].get();
}

SerialBindings::~SerialBindings() {
  for (int i = 0; i < pc::Machine::kComPorts; ++i) {
    // The UARTs outlive these backends, so each is detached before the members are destroyed.
    if (backends_[i] != nullptr) machine_.com(i).set_backend(nullptr);
  }
}

}  // namespace host
