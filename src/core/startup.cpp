#include "core/startup.h"

#include <cstdio>
#include <exception>

#include "state/catalogue.h"
#include "command/batch_end.h"
#include "command/interpreter.h"
#include "state/audience.h"
#include "state/radio_state.h"
#include "control/control_port.h"
#include "core/main_loop.h"
#include "state/settings.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "serial/serial.h"
#include "timekeeping/alarms.h"
#include "state/station.h"

namespace {

constexpr uint8_t kBiosBreakVector = 0x1B;
constexpr uint8_t kDosBreakVector = 0x23;

// What start-up found on the machine, put back at the end.
struct Saved {
  uint8_t keyboard_status = 0;
  pc::Isr bios_break{};
  pc::Isr dos_break{};
};

// A divisor the serial device cannot run (a damaged settings file: FFFFh
// would be 1.8 bit/s, each byte six seconds) is refused for the model's own.
void check_line_speed(Station& station) {
  if (serial_rate_supported(station, station.settings.port_address, station.settings.baud_divisor)) return;
  // A speed the operator asked for that the device cannot run ends the run
  // before anything goes on the line.
  if (line_override(station).baud_divisor != 0 && line_override(station).baud_divisor == station.settings.baud_divisor) {
    char line[200];
    std::snprintf(line, sizeof line, "tovril: %s (%s) cannot run at %u bit/s\n", station.settings.port_name,
                  serial_binding(station, station.settings.port_address).name.c_str(),
                  115200u / station.settings.baud_divisor);
    station.machine().dos().print_error(line);
    station.machine().dos().exit(2);
  }
  const RadioModel* model = current_model(station);
  uint16_t builtin = model != nullptr ? model->baud_divisor : builtin_settings().baud_divisor;
  char line[160];
  std::snprintf(line, sizeof line,
                "tovril: baud divisor %04Xh in %s is outside what the serial port can run; using %u (%u bit/s)\n",
                station.settings.baud_divisor, kSettingsFileName, builtin, 115200u / builtin);
  station.machine().dos().print_error(line);
  station.settings.baud_divisor = builtin;
}

// RADIO= with a model of the catalogue closes the port and opens it again
// at that model's line: as the first command, it opens the port for the
// run, and the device is not opened at the settings' line just before.
bool first_command_opens_port(const std::vector<std::string>& commands) {
  return !commands.empty() && find_model_named(radio_named_by(commands.front()).c_str()) != nullptr;
}

}  // namespace

void ignore_break(void*) {}

void start_up(Station& station, bool open_port) {
  pc::Machine& m = station.machine();
  Saved& saved = station.part<Saved>();
  saved.keyboard_status = m.keyboard().status();
  m.keyboard().set_status(static_cast<uint8_t>(saved.keyboard_status & ~pc::Keyboard::kNumLock));
  m.dos().at_exit([&station] { shut_down(station); });
  m.cli();
  saved.bios_break = m.get_vector(kBiosBreakVector);
  m.set_vector(kBiosBreakVector, {&ignore_break});
  saved.dos_break = m.get_vector(kDosBreakVector);
  m.set_vector(kDosBreakVector, {&ignore_break});
  m.sti();
  delay_ms(m, 0);
  load_settings(station);
  find_radio_model(station, station.settings.radio_name);
  apply_line_override(station);
  check_line_speed(station);
  if (!open_port) return;
  station.radio.port = serial_open(station, station.settings.port_address, station.settings.port_irq,
                                   station.settings.baud_divisor, station.settings.serial_options, 2048);
  if (station.radio.port == nullptr) report_error(station, "Can't open com_port");
}

void shut_down(Station& station) {
  pc::Machine& m = station.machine();
  const Saved& saved = station.part<Saved>();
  m.keyboard().set_status(saved.keyboard_status);
  std::fflush(nullptr);
  // Every orderly end passes here (ESC, quit, a signal, an error of a batch
  // run). A signal that comes while split's frames go out (a second
  // SIGTERM) ends them, not the rest: the port is closed and the vectors put
  // back all the same.
  std::exception_ptr cut;
  try {
    control::end_split(station);
  } catch (const pc::ProgramExit&) {
    cut = std::current_exception();
  }
  if (station.radio.port != nullptr) {
    serial_close(station, station.radio.port);
    station.radio.port = nullptr;
  }
  if (saved.bios_break.entry != nullptr) m.set_vector(kBiosBreakVector, saved.bios_break);
  if (saved.dos_break.entry != nullptr) m.set_vector(kDosBreakVector, saved.dos_break);
  if (cut) std::rethrow_exception(cut);
}

Hook<std::optional<int>(Station& station, const std::vector<std::string>& commands, bool confirm)>
    batch_handoff_hook{"batch_handoff_hook"};

int program_main(Station& station, const std::vector<std::string>& commands, const RunOptions& options) {
  install_program_hooks(options.host, options.lines.has_value());
  line_override(station) = options.line;
  try {
    // A command line with a radio command, or a run that reports the
    // radio's status, is a batch run from its first command on: a script
    // gets every error on standard output, an error before the radio
    // command ends the run with status 1 as one after it does, and nothing
    // takes the terminal.
    bool batch = options.report_status;
    for (const std::string& c : commands) batch = batch || is_radio_command(c.c_str());
    AudienceScope run(station, batch ? Audience::batch : Audience::start_up);
    // Before start-up opens the port: a running Tovril that holds it takes
    // the run over, found by the port the settings name; a status run reads
    // the radio there.
    if (batch) {
      load_settings(station);
      std::vector<std::string> handed = commands;
      if (options.report_status) handed.insert(handed.begin(), control::kReportStatus);
      if (std::optional<int> status = batch_handoff_hook(station, handed, options.confirm)) return *status;
    }
    start_up(station, !first_command_opens_port(commands));
    for (const std::string& c : commands) execute_command(station, c);
    if (!batch) {
      load_schedule(station);
      if (options.lines) run_line_loop(station, *options.lines);
      run_main_loop(station);
    }
    // A batch run without a serial port sent its radio commands nowhere: it
    // must not end as if it had set the radio.
    if (station.radio.port == nullptr) report_error(station, "Can't open com_port");
    end_batch_run(station, options.report_status, options.confirm, options.name_device);
    // A command that was skipped as unknown (a misspelt keyword) did not do
    // what the script asked.
    station.machine().dos().exit(run.failed() ? 1 : 0);
  } catch (const pc::ProgramExit& e) {
    return e.status;
  }
}
