#include "host/app.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/startup.h"
#include "host/display.h"
#include "host/files.h"
#include "host/process.h"
#include "host/serial_binding.h"
#include "host/real_clock.h"
#include "pc/machine.h"

namespace host {

namespace {

const char kUsage[] =
    "Usage: tovril [OPTION]... [COMMAND]...\n"
    "Station controller for amateur radio transceivers.\n"
    "\n"
    "Each COMMAND is KEYWORD=VALUE and runs in order. With a radio command\n"
    "(FREQ, MODE, MEMO, VFO=A, VFO=B, SCAN) the program sets the radio and\n"
    "ends; otherwise it opens the full-screen operating display.\n"
    "\n"
    "Commands:\n"
    "  FREQ=MHz.kHz.Hz        tune, e.g. FREQ=14.250.00 or FREQ=144.250.0\n"
    "  MODE=AM|FM|CW|LSB|USB  operating mode\n"
    "  MEMO=n                 memory channel\n"
    "  VFO=A, VFO=B           select a VFO\n"
    "  SCAN=ON, SCAN=OFF      start or stop scanning\n"
    "  RADIO=model            e.g. RADIO=IC-735, \"RADIO=Delta II\", RADIO=TS-440\n"
    "  PORT=COM1..COM4        serial port\n"
    "  TIME_ZONE=name,offset  clock label and hour offset, e.g. TIME_ZONE=EST,-5\n"
    "  CALLSIGN=call          station callsign\n"
    "  TEXT_COLOR=fg,bg       also FREQ_COLOR, BORDER_COLOR, HILITE_COLOR;\n"
    "                         colours BLACK BLUE GREEN CYAN RED PURPLE BROWN WHITE\n"
    "                         GRAY LT.BLUE LT.GREEN LT.CYAN LT.RED LT.PURPLE YELLOW\n"
    "                         LT.WHITE\n"
    "  EXEC=command line      run a command through the shell\n"
    "\n"
    "Options:\n"
    "  --mono                 monochrome display (video mode 7)\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Files (current directory, names found without regard to case):\n"
    "  tovril.cfg             settings, written by the setup menu (F8)\n"
    "  NAME.TVX               macro file: one command per line; F6 on the main\n"
    "                         screen lists them and runs the one chosen\n"
    "  tovril.sch             schedule, one entry per line: weekday (0 every day,\n"
    "                         1 Sunday .. 7 Saturday), hour:minute of station\n"
    "                         time, name, run flag (1 runs NAME.TVX), e.g.\n"
    "                         \"1 20:00 NET 1\"\n"
    "\n"
    "While the main screen is open, the station identification (every ten\n"
    "minutes), the WWV report warning (15, 16, 17 past the hour; both switched\n"
    "on in the setup menu) and the schedule's entries show a banner and are\n"
    "sent in Morse at second 0 of their minute.\n"
    "\n"
    "Environment:\n"
    "  TOVRIL_COM1..TOVRIL_COM4  what each serial port is: a device path\n"
    "                            (default /dev/ttyS0../dev/ttyS3), \"sim\" for a\n"
    "                            simulated radio of the selected model, or \"none\"\n"
    "  COMSPEC                   shell for EXEC and Alt-Z (default: $SHELL, /bin/sh)\n"
    "\n"
    "Exit status: 0, or 1 after an error in a batch run.\n";

pc::Machine* g_signal_machine = nullptr;

void on_signal(int signo) {
  if (g_signal_machine != nullptr) g_signal_machine->note_signal(signo);
}

void install_signals(pc::Machine& machine) {
  g_signal_machine = &machine;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // Ctrl-C and Ctrl-Break do nothing while the program runs.
  std::signal(SIGINT, SIG_IGN);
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

HeldStream* g_errors = nullptr;

}  // namespace

void tell_operator(const std::string& line) {
  if (g_errors != nullptr) {
    g_errors->write(line);
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

int run(int argc, char** argv) {
  bool mono = false;
  std::vector<std::string> commands;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      commands.push_back(arg);
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("tovril %s\n", TOVRIL_VERSION);
      return 0;
    } else if (arg == "--mono") {
      mono = true;
    } else {
      std::fprintf(stderr, "tovril: unknown option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }

  pc::Machine machine(std::make_unique<pc::RealClock>());
  pc::set_machine(&machine);
  machine.video().set_mode(mono ? 7 : 3);
  HeldStream out(machine, stdout);
  HeldStream errors(machine, stderr);
  g_errors = &errors;
  ShellRunner runner(machine);
  machine.dos().set_output(&out);
  machine.dos().set_runner(&runner);
  HostFiles files;
  machine.dos().set_files(&files);
  machine.dos().set_environment(machine_environment());
  install_signals(machine);

  int status;
  {
    std::unique_ptr<pc::Display> display = make_display(machine);
    machine.set_display(display.get());
    SerialBindings serial(machine);
    status = program_main(commands);
    machine.set_display(nullptr);
  }
  out.release();
  errors.release();
  g_errors = nullptr;
  g_signal_machine = nullptr;
  pc::set_machine(nullptr);
  return status;
}

}  // namespace host
