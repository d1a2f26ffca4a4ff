// The PC the program believes it runs on: clock, timed device events,
// interrupts, I/O bus, vectors, video, keyboard, BIOS data and DOS. Device
// interrupts are delivered on the program's own thread, at the points where
// it waits or touches a port; "interrupts disabled" is a flag of the machine.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <span>
#include <vector>

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/line_input.h"
#include "pc/pic.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace pc {

class Machine;
class Uart;

// What shows the video memory to a person and sounds the bell: the host
// terminal, or a null display for tests and headless runs.
class Display {
 public:
  virtual ~Display() = default;
  // Bring the host's picture up to date with the video memory.
  virtual void present(const Video& video) = 0;
  virtual void bell() = 0;
  // Hand the terminal to another program and take it back.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // True while the picture holds the host's terminal: text written to that
  // terminal meanwhile would be drawn over, and gone when it lets go.
  virtual bool showing() const { return false; }
};

// Shows nothing, rings nothing: benchmarks and fuzzing.
class NullDisplay final : public Display {
 public:
  void present(const Video&) override {}
  void bell() override {}
  void suspend() override {}
  void resume() override {}
};

// Thrown by a wait that would pass the time limit a test set.
struct TimeLimitReached {
  uint64_t limit_us;
};

// An interrupt vector: the handler's entry and what it serves, so that one
// handler serves the device of each machine (a program's own state for
// that device, the machine itself). Two vectors are the same handler when
// both are.
struct Isr {
  void (*entry)(void* context) = nullptr;
  void* context = nullptr;
  bool operator==(const Isr&) const = default;
};
using EventId = uint64_t;

class Machine {
 public:
  explicit Machine(std::unique_ptr<Clock> clock);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- time
  Clock& clock() { return *clock_; }
  uint64_t now_us() const { return clock_->now_us(); }
  // Waits, running device events, host input and interrupts meanwhile.
  void wait_until(uint64_t t_us);
  // Waits `us` counted on the program's timeline (see timeline_us).
  void wait_us(uint64_t us) { wait_until(timeline_us() + us); }
  // The program's timeline. A PC runs the few instructions between the end
  // of a delay and the port write after it in microseconds; on the host,
  // waking from a sleep, or a binding's work, can take a millisecond or
  // more. The machine keeps such slips off the program's timeline so that
  // delays and the device changes between them add up exactly: a wait, or
  // a device change (the speaker), that comes within kSlipUs of the last
  // exact moment (the end of a wait, a device event, or such a change)
  // counts from that moment; later ones from the present. So a delay is
  // never counted from before something a device did. On the virtual clock
  // there are no slips.
  static constexpr uint64_t kSlipUs = 5000;
  uint64_t timeline_us();
  // Waits until `done` holds or `timeout_us` has passed; returns `done()`.
  bool wait_for(const std::function<bool()>& done, uint64_t timeout_us);
  // Takes host input that is already there, without waiting.
  void poll_host();
  // A program that asks again and again whether something happened, with no
  // time passing in between, would spin the host: this yields until host
  // input or a device event, at most `slice_us`.
  void idle(uint64_t slice_us);
  // Tests: a wait that would pass this moment throws TimeLimitReached.
  void set_time_limit(uint64_t t_us) { time_limit_us_ = t_us; }

  // ---- device events on the machine's clock
  EventId schedule_at(uint64_t t_us, std::function<void()> action);
  EventId schedule_in(uint64_t us, std::function<void()> action) {
    return schedule_at(now_us() + us, std::move(action));
  }
  void cancel(EventId id);
  // An event whose device change belongs at its due moment (an edge of the
  // speaker's Morse): run late by the host, within kSlipUs, it acts on the
  // timeline at that moment, as a change after an exact delay does.
  EventId schedule_exact_at(uint64_t t_us, std::function<void()> action);

  // ---- host input sources (terminal, serial devices)
  void add_source(HostSource* source);
  void remove_source(HostSource* source);

  // ---- I/O bus
  IoBus& bus() { return bus_; }
  uint8_t inb(uint16_t port);
  void outb(uint16_t port, uint8_t value);

  // ---- interrupts
  Pic& pic() { return pic_; }
  // Timer channel 2 (42h, 43h) and port 61h: the speaker.
  Speaker& speaker() { return speaker_; }
  void cli() { interrupts_enabled_ = false; }
  void sti();
  Isr get_vector(uint8_t n) const { return vectors_[n]; }
  void set_vector(uint8_t n, Isr isr) { vectors_[n] = isr; }
  // Delivers every interrupt the controller has ready.
  void service_interrupts();

  // ---- serial ports: COM1 to COM4 (i = 0..3) at 3F8h, 2F8h, 3E8h, 2E8h on
  // interrupt lines 4, 3, 2 and 5.
  static constexpr int kComPorts = 4;
  Uart& com(int i) { return *coms_[i]; }
  // The UART one of whose registers is at `port`, or nullptr.
  Uart* uart_at(uint16_t port);

  // ---- BIOS and DOS
  Video& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  LineInput& line_input() { return line_input_; }
  Dos& dos() { return dos_; }
  // BIOS timer tick count (0040h:006Ch), about 18.2 ticks a second.
  uint32_t bios_ticks() const;
  void set_display(Display* display) { display_ = display; }
  Display* display() { return display_; }
  void present();
  void bell();

  // ---- host signals (SIGTERM, SIGHUP): noted by a signal handler, acted on
  // by the program's thread at its next wait as an orderly end.
  void note_signal(int signo) { pending_signal_.store(signo); }

  // ---- a host program in the foreground (the shell escape, EXEC), while
  // this program goes on waiting beside it. It has the terminal: no source
  // that reads the terminal is polled. And a signal waits until it is over,
  // so that the terminal is never taken back from under it.
  void set_foreground_program(bool running) { foreground_program_ = running; }

  // ---- the program's delay (pc/delay.h), calibrated by its first call on
  // this machine
  bool delay_calibrated() const { return delay_calibrated_; }
  void mark_delay_calibrated() { delay_calibrated_ = true; }

 private:
  void run_due_events();
  uint64_t next_event_time() const;
  void sleep_until(uint64_t t_us);
  void check_signal();
  // The sources the clock polls now.
  std::span<HostSource* const> polled_sources();

  std::unique_ptr<Clock> clock_;
  std::multimap<uint64_t, std::pair<EventId, std::function<void()>>> events_;
  EventId next_event_id_ = 1;
  std::set<EventId> exact_events_;
  std::vector<HostSource*> sources_;
  std::vector<HostSource*> beside_program_;  // polled_sources() meanwhile
  bool foreground_program_ = false;
  bool delay_calibrated_ = false;
  IoBus bus_;
  Pic pic_;
  PortHandle pic_ports_;
  Timer2 timer2_;
  Speaker speaker_;
  std::array<Isr, 256> vectors_{};
  bool interrupts_enabled_ = true;
  int interrupt_depth_ = 0;
  Video video_;
  Keyboard keyboard_;
  LineInput line_input_;
  Dos dos_;
  Display* display_ = nullptr;
  uint64_t time_limit_us_ = UINT64_MAX;
  uint64_t mark_us_ = 0;  // the last exact moment of the program's timeline
  // Sleeps so far, and their count at the last idle question.
  uint64_t sleeps_ = 0;
  uint64_t sleeps_at_last_idle_ = UINT64_MAX;
  std::atomic<int> pending_signal_{0};
  // Last, so that they go first and can still cancel their events.
  std::array<std::unique_ptr<Uart>, kComPorts> coms_;
};

// The one machine the program runs on. Tests make a fresh one per test.
Machine& machine();
bool has_machine();
void set_machine(Machine* m);

}  // namespace pc
