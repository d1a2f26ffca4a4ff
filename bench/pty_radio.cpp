// A radio on a pseudo-terminal, for benchmarks of programs that open a
// serial device (this program, Hamlib's rigctl): the simulated radio of the
// model (the one the tests and the `sim` binding use), on the machine's real
// clock, with the line's timing in both directions.
//
//   pty_radio MODEL [--trace=FILE]
//
// It prints the pty's slave path on a line of its own; a program opens that
// path as its serial device. The bytes a program writes reach the radio one
// character time apart at the model's line rate and framing, as a real
// cable delivers a block written at once; the radio's bytes (its answers,
// the CI-V bus echo) go to the program as each one's stop bit ends. While
// no program has the line open the radio's bytes are lost, as they are on
// a cable that no port listens to. It runs until killed; it sleeps in
// poll(2) between events.
//
// On standard input, one command a line:
//   tune HZ MODE   the operator turns the dial and picks the mode (USB, LSB,
//                  CW, AM, FM) on the VFO or channel in use
//   state          prints "HZ MODE" of the VFO or channel in use
// --trace writes every byte on the line as the program's own serial trace
// does (TX: to the radio).
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/serial/serial_trace.h"
#include "host/system/real_clock.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"
#include "state/catalogue.h"

namespace {

struct ModeName {
  sim::Mode mode;
  const char* name;
};
constexpr ModeName kModeNames[] = {
    {sim::Mode::am, "AM"},   {sim::Mode::fm, "FM"},   {sim::Mode::cw, "CW"},
    {sim::Mode::lsb, "LSB"}, {sim::Mode::usb, "USB"},
};

// The pty with the radio at its master end. Nothing here holds the slave
// open (the program would see its port in use); inotify tells when a
// program opens or closes it, and the master is read only while one has it
// open (once a program has closed it, a master with none reads as hung up,
// and poll(2) would return at once).
class PtyLine final : public pc::LineReceiver, public pc::HostSource {
 public:
  PtyLine(pc::Machine& machine, const pc::LineFormat& format) : machine_(machine), format_(format) {}
  ~PtyLine() override {
    for (int fd : {master_, watch_.descriptor}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // The slave's path, or "" when no pty could be had.
  std::string open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname(master_) == nullptr) return "";
    std::string path = ptsname(master_);
    watch_.descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_.descriptor < 0 || inotify_add_watch(watch_.descriptor, path.c_str(), IN_OPEN | IN_CLOSE) < 0) return "";
    watch_.line = this;
    machine_.add_source(this);
    machine_.add_source(&watch_);
    return path;
  }

  void connect(pc::SerialBackend& radio) {
    radio_ = &radio;
    radio.attach(this);
  }

  // ---- LineReceiver: the radio's bytes
  void receive(uint8_t byte) override {
    if (programs_ > 0) (void)!::write(master_, &byte, 1);
  }
  void receive_framing_error() override {}

  // ---- HostSource: the program's bytes
  int fd() const override { return programs_ > 0 ? master_ : -1; }
  void on_ready() override { take(); }

 private:
  struct Watch final : pc::HostSource {
    int descriptor = -1;
    PtyLine* line = nullptr;
    int fd() const override { return descriptor; }
    void on_ready() override {
      alignas(inotify_event) char buf[4096];
      ssize_t n = ::read(descriptor, buf, sizeof buf);
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        line->opened_or_closed(event->mask);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  };

  // Reads what the program wrote; how many bytes.
  ssize_t take() {
    uint8_t buf[256];
    ssize_t n = ::read(master_, buf, sizeof buf);
    // Hung up: no program has the slave open, whatever inotify said.
    if (n < 0 && errno == EIO) programs_ = 0;
    for (ssize_t i = 0; i < n; ++i) {
      // Each byte is whole at the radio one character time after the one
      // before it, or after it was written, whichever is later.
      heard_us_ = std::max(heard_us_, machine_.now_us()) + format_.char_time_us();
      uint8_t byte = buf[i];
      machine_.schedule_at(heard_us_, [this, byte] { radio_->transmit(byte); });
    }
    return n;
  }

  void opened_or_closed(uint32_t mask) {
    if (mask & IN_OPEN) ++programs_;
    if (!(mask & IN_CLOSE) || programs_ == 0) return;
    // A program that wrote and closed at once (a block, then its exit):
    // its bytes are on the cable still. A read after the slave's close
    // returns them, then fails.
    if (--programs_ == 0) {
      while (take() > 0) {
      }
    }
  }

  pc::Machine& machine_;
  pc::LineFormat format_;
  pc::SerialBackend* radio_ = nullptr;
  int master_ = -1;
  Watch watch_;
  int programs_ = 0;
  uint64_t heard_us_ = 0;
};

// Standard input: the operator's commands.
class Operator final : public pc::HostSource {
 public:
  explicit Operator(sim::SimRadio& radio) : radio_(radio) {}

  int fd() const override { return open_ ? STDIN_FILENO : -1; }
  void on_ready() override {
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      open_ = false;
      return;
    }
    pending_.append(buf, static_cast<size_t>(n));
    for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      run(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
    if (pending_.size() > 256) pending_.clear();
  }

 private:
  void run(const std::string& line) {
    char mode[8] = {};
    unsigned long long hz = 0;
    if (std::sscanf(line.c_str(), "tune %llu %7s", &hz, mode) == 2) {
      for (const ModeName& m : kModeNames) {
        if (strcasecmp(m.name, mode) == 0) {
          radio_.set_frequency_hz(hz);
          radio_.set_mode(m.mode);
          return;
        }
      }
    }
    if (line == "state") {
      const char* name = "?";
      for (const ModeName& m : kModeNames) {
        if (m.mode == radio_.mode()) name = m.name;
      }
      std::printf("%llu %s\n", static_cast<unsigned long long>(radio_.frequency_hz()), name);
      std::fflush(stdout);
      return;
    }
    std::fprintf(stderr, "pty_radio: not a command: %s\n", line.c_str());
  }

  sim::SimRadio& radio_;
  bool open_ = true;
  std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
  const RadioModel* model = argc > 1 ? find_model_named(argv[1]) : nullptr;
  if (model == nullptr) {
    std::fprintf(stderr, "usage: pty_radio MODEL [--trace=FILE] (a model of tovril --list-models)\n");
    return 2;
  }
  pc::Machine machine(std::make_unique<pc::RealClock>());
  pc::set_machine(&machine);
  std::unique_ptr<sim::SimRadio> radio = sim::make_sim_radio(machine, model->code);
  pc::LineFormat format = pc::line_format(model->baud_divisor, static_cast<uint8_t>(model->serial_options >> 8));
  radio->set_format(format);
  radio->set_lines(true, true);

  std::unique_ptr<host::SerialTrace> trace;
  std::unique_ptr<host::TracedLine> traced;
  pc::SerialBackend* line = radio.get();
  if (argc > 2 && std::strncmp(argv[2], "--trace=", 8) == 0) {
    std::string error;
    trace = host::SerialTrace::open(argv[2] + 8, &error);
    if (trace == nullptr) {
      std::fprintf(stderr, "pty_radio: %s\n", error.c_str());
      return 2;
    }
    traced = std::make_unique<host::TracedLine>(machine, *trace, model->name, *radio);
    traced->set_format(format);
    line = traced.get();
  }

  PtyLine pty(machine, format);
  std::string path = pty.open();
  if (path.empty()) {
    std::fprintf(stderr, "pty_radio: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  pty.connect(*line);
  Operator op(*radio);
  machine.add_source(&op);
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);

  // The radio answers within a character time whatever else the computer
  // does: where the host allows it, this process runs before ordinary ones.
  sched_param realtime{};
  realtime.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime);
  machine.wait_until(UINT64_MAX);
  return 0;
}
