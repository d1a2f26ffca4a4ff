#include "host/app.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/interpreter.h"
#include "control/control_port.h"
#include "core/startup.h"
#include "host/network/flrig_server.h"
#include "host/network/handoff.h"
#include "host/network/network.h"
#include "host/network/radio_info.h"
#include "host/network/web_front.h"
#include "host/operator/tell_operator.h"
#include "host/options/options.h"
#include "host/serial/cat_port.h"
#include "host/serial/serial_binding.h"
#include "host/serial/serial_trace.h"
#include "host/sound/audio.h"
#include "host/system/files.h"
#include "host/system/process.h"
#include "host/system/real_clock.h"
#include "host/terminal/display.h"
#include "host/terminal/line_terminal.h"
#include "pc/machine.h"
#include "radio/ptt.h"
#include "serial/serial.h"
#include "state/station.h"

namespace host {

namespace {

pc::Machine* g_signal_machine = nullptr;

void on_signal(int signo) {
  if (g_signal_machine != nullptr) g_signal_machine->note_signal(signo);
  pc::wake_real_clock();
}

// SIGINT. On the display Ctrl-C is a key that does nothing (the terminal is
// raw), and a SIGINT that comes all the same (kill -INT, a Ctrl-C typed in
// the Alt-Z shell, whose process group is the program's) changes nothing
// while the display holds the terminal. Headless (a service, a batch run,
// the plain lines) it ends the program as SIGTERM does.
void on_interrupt(int signo) {
  if (!display_holds_terminal()) on_signal(signo);
}

// Signals whose default action ends the process: each ends the program in
// order instead (the terminal and the serial port put back), at its next
// wait or port access, with status 128 + the signal.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,  SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Faults, after which nothing orderly can run: the terminal is put back and
// the signal then ends the process as it would have. A sanitizer build keeps
// the sanitizer's own reports instead.
#if defined(__SANITIZE_ADDRESS__)
#define TOVRIL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIL_SANITIZED 1
#endif
#endif
#ifndef TOVRIL_SANITIZED
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void on_fault(int signo) {
  restore_terminal_from_signal();
  std::signal(signo, SIG_DFL);
  raise(signo);
}
#endif

void install_signals(pc::Machine& machine) {
  g_signal_machine = &machine;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int signo : kEndingSignals) sigaction(signo, &sa, nullptr);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) sigaction(signo, &sa, nullptr);
#ifndef TOVRIL_SANITIZED
  struct sigaction fault {};
  fault.sa_handler = on_fault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_RESETHAND;
  for (int signo : kFaultSignals) sigaction(signo, &fault, nullptr);
#endif
  struct sigaction interrupt {};
  interrupt.sa_handler = on_interrupt;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
  std::signal(SIGQUIT, SIG_IGN);
}

// Standard output and standard error. While the program's picture holds
// the terminal that a stream also goes to, a line written there would be
// lost (or would scribble over the picture): such lines wait until the
// terminal is given back.
class HeldStream final : public pc::OutputSink {
 public:
  HeldStream(pc::Machine& machine, FILE* stream)
      : machine_(machine), stream_(stream), to_terminal_(isatty(fileno(stream)) == 1) {}
  void write(std::string_view text) override {
    const pc::Display* display = machine_.display();
    if (to_terminal_ && display != nullptr && display->showing()) {
      held_.append(text);
      return;
    }
    release();
    put(text);
  }
  // Writes what waited; called once the terminal is given back.
  void release() {
    if (held_.empty()) return;
    put(held_);
    held_.clear();
  }

 private:
  void put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
  }
  pc::Machine& machine_;
  FILE* stream_;
  bool to_terminal_;
  std::string held_;
};

}  // namespace

int run(int argc, char** argv) {
  HostOptions options;
  int end = parse_command_line(argc, argv, options);
  if (end != kGoOn) return end;
  std::unique_ptr<SerialTrace> trace;
  if (!options.trace_path.empty()) {
    std::string why;
    trace = SerialTrace::open(options.trace_path, &why);
    if (trace == nullptr) {
      std::fprintf(stderr, "tovril: cannot write the trace %s: %s\n", options.trace_path.c_str(), why.c_str());
      return 2;
    }
  }

  // Without a radio command the run is the operating display: with nothing
  // to show it on, it would run unseen for ever. Serving the control port
  // a CAT port or the browser page, it runs headless (a service) and the
  // clients see it.
  bool batch = options.report_status;
  for (const std::string& c : options.commands) batch = batch || is_radio_command(c.c_str());
  // A terminal that cannot place the cursor still takes lines.
  if (!batch && !options.lines && terminal_is_line_only()) options.lines = LineVerbosity::normal;
  bool headless = false;
  if (!batch && !options.lines) {
    std::string why;
    headless = !display_can_start(why);
    if (headless && !options.listen && options.cat_ports.empty() && !options.flrig && !options.radio_info &&
        !options.http) {
      std::fprintf(stderr, "tovril: %s\n", why.c_str());
      return 1;
    }
  }

  pc::Machine machine(std::make_unique<pc::RealClock>());
  pc::set_machine(&machine);
  Station station(machine);
  set_transmit_timeout(station, static_cast<uint64_t>(options.ptt_timeout_s) * 1000000);
  if (!options.ptt_line.empty())
    serial_ptt_line(station) = options.ptt_line == "rts" ? serial_option::kRts : serial_option::kDtr;
  machine.video().set_mode(options.mono ? 7 : 3);
  HeldStream out(machine, stdout);
  HeldStream errors(machine, stderr);
  // The plain lines say the port's troubles themselves, each once, as
  // lines: standard error carries nothing meanwhile.
  pc::NullSink quiet;
  set_operator_output(options.lines && !batch ? static_cast<pc::OutputSink*>(&quiet) : &errors);
  ShellRunner runner(station, &control::serve_control_port_beside_program);
  machine.dos().set_output(&out);
  machine.dos().set_error_output(&errors);
  machine.dos().set_runner(&runner);
  HostFiles files;
  machine.dos().set_files(&files);
  machine.dos().set_environment(machine_environment());
  machine.dos().set_zone_name(pc::local_zone_abbreviation());
  install_signals(machine);

  int status;
  {
    // Lines write nothing but lines: no curses, which would send the
    // terminal its control sequences.
    std::unique_ptr<pc::Display> display = options.lines ? std::make_unique<HeadlessDisplay>() : make_display(machine);
    machine.set_display(display.get());
    std::unique_ptr<LineTerminal> line_terminal;
    if (options.lines && !batch) line_terminal = std::make_unique<LineTerminal>(machine, out);
    SerialBindings serial(station, {}, trace.get());
    // A batch run sounds nothing: it leaves the sound card alone (and says
    // nothing of it) unless a binding is asked for.
    AudioBinding audio(machine, {}, {}, batch ? "none" : "sdl");
    Handoff handoff(station, serial, trace.get(), options.verbose);
    std::unique_ptr<ControlListener> control_port;
    if (options.listen) control_port = start_control_port(station, *parse_listen_address(options.listen_address));
    std::vector<std::unique_ptr<CatPort>> cat_ports;
    bool cat_ports_made = true;
    for (const std::string& path : options.cat_ports) {
      if (!cat_ports_made) break;
      cat_ports.push_back(start_cat_port(station, path));
      cat_ports_made = cat_ports.back() != nullptr;
    }
    std::unique_ptr<FlrigServer> flrig_port;
    if (options.flrig) flrig_port = start_flrig_port(station, *parse_listen_address(options.flrig_address, kFlrigAddress));
    std::unique_ptr<RadioInfoSender> radio_info;
    if (options.radio_info)
      radio_info = start_radio_info(station, *parse_listen_address(options.radio_info_address, kRadioInfoAddress));
    std::unique_ptr<web::WebFrontEnd> page;
    if (options.http) page = web::start_web_page(station, *web::parse_http_address(options.http_address));
    // A front end asked for that cannot start ends the run before it begins.
    const bool started = (!options.listen || control_port != nullptr) && cat_ports_made &&
                         (!options.flrig || flrig_port != nullptr) && (!options.radio_info || radio_info != nullptr) && (!options.http || page != nullptr);
    status = !started
                 ? 1
                 : program_main(station, options.commands, RunOptions{.host = {.flush_clients = &after_pass,
                                                                      .start_serving = &Handoff::start_serving,
                                                                      .hand_over = &Handoff::hand_over,
                                                                      .listening = options.listen,
                                                                      .headless = headless},
                                                             .report_status = options.report_status,
                                                             .confirm = options.confirm,
                                                             .lines = options.lines,
                                                             .name_device = options.verbose,
                                                             .line = {.baud_divisor = options.baud_divisor,
                                                                      .bus_address = options.civ_address}});
    machine.set_display(nullptr);
  }
  out.release();
  errors.release();
  set_operator_output(nullptr);
  g_signal_machine = nullptr;
  pc::set_machine(nullptr);
  return status;
}

}  // namespace host
