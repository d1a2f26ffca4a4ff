#include "pc/machine.h"

#include <algorithm>

#include "pc/uart.h"

namespace pc {

namespace {

Machine* g_machine = nullptr;

// The BIOS default handlers: an unexpected hardware interrupt is ended at the
// controller; every other vector returns at once.
void default_irq(void* machine) { static_cast<Machine*>(machine)->outb(Pic::kCommandPort, Pic::kEoi); }
void default_iret(void*) {}

}  // namespace

Machine& machine() { return *g_machine; }
bool has_machine() { return g_machine != nullptr; }
void set_machine(Machine* m) { g_machine = m; }

Machine::Machine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), timer2_(bus_), speaker_(*this, bus_, timer2_), dos_(*clock_) {
  pic_ports_ = bus_.attach(Pic::kCommandPort, 2, &pic_);
  vectors_.fill(Isr{&default_iret});
  for (int n = 8; n < 16; ++n) vectors_[n] = Isr{&default_irq, this};
  const uint16_t com_base[kComPorts] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  const int com_irq[kComPorts] = {4, 3, 2, 5};
  for (int i = 0; i < kComPorts; ++i) coms_[i] = std::make_unique<Uart>(*this, com_base[i], com_irq[i]);
}

Machine::~Machine() {
  for (auto& com : coms_) com.reset();
  if (g_machine == this) g_machine = nullptr;
}

uint32_t Machine::bios_ticks() const {
  // The PIT runs at 1193182 Hz and the BIOS counts every 65536th pulse.
  return static_cast<uint32_t>(now_us() * 1193182ULL / 65536ULL / 1000000ULL);
}

EventId Machine::schedule_at(uint64_t t_us, std::function<void()> action) {
  EventId id = next_event_id_++;
  events_.emplace(t_us, std::make_pair(id, std::move(action)));
  return id;
}

EventId Machine::schedule_exact_at(uint64_t t_us, std::function<void()> action) {
  EventId id = schedule_at(t_us, std::move(action));
  exact_events_.insert(id);
  return id;
}

void Machine::cancel(EventId id) {
  exact_events_.erase(id);
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->second.first == id) {
      events_.erase(it);
      return;
    }
  }
}

void Machine::add_source(HostSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Machine::remove_source(HostSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// A program stuck in a loop over the ports (a handler that never sees "no
// interrupt pending" at a wrong address) still ends when asked: the signal
// is looked at on every port access, not only at waits.
uint8_t Machine::inb(uint16_t port) {
  check_signal();
  uint8_t v = bus_.in(port);
  service_interrupts();
  return v;
}

void Machine::outb(uint16_t port, uint8_t value) {
  check_signal();
  bus_.out(port, value);
  service_interrupts();
}

void Machine::sti() {
  interrupts_enabled_ = true;
  service_interrupts();
}

void Machine::service_interrupts() {
  if (!interrupts_enabled_ || interrupt_depth_ > 0) return;
  for (int line = pic_.pending(); line >= 0; line = pic_.pending()) {
    pic_.acknowledge(line);
    Isr isr = vectors_[8 + line];
    interrupts_enabled_ = false;
    ++interrupt_depth_;
    // The program may end inside a handler (a signal noted meanwhile).
    struct Leave {
      Machine& m;
      ~Leave() {
        --m.interrupt_depth_;
        m.interrupts_enabled_ = true;
      }
    } leave{*this};
    isr.entry(isr.context);
  }
}

void Machine::run_due_events() {
  while (!events_.empty() && events_.begin()->first <= now_us()) {
    auto it = events_.begin();
    // A device acts when its event runs, which on the host may be later than
    // the event was due: what it did reached the host then (a byte to a
    // serial device), and a wait after it counts from then at the earliest.
    const uint64_t now = now_us();
    const bool exact = exact_events_.erase(it->second.first) != 0 && now - it->first <= kSlipUs;
    mark_us_ = std::max(mark_us_, exact ? it->first : now);
    std::function<void()> action = std::move(it->second.second);
    events_.erase(it);
    action();
    service_interrupts();
  }
}

uint64_t Machine::next_event_time() const { return events_.empty() ? UINT64_MAX : events_.begin()->first; }

Uart* Machine::uart_at(uint16_t port) {
  for (auto& com : coms_) {
    if (com != nullptr && com->decodes(port)) return com.get();
  }
  return nullptr;
}

void Machine::check_signal() {
  if (foreground_program_ || pending_signal_.load(std::memory_order_relaxed) == 0) return;
  int signo = pending_signal_.exchange(0);
  if (signo != 0) dos_.exit(128 + signo);
}

std::span<HostSource* const> Machine::polled_sources() {
  if (!foreground_program_) return sources_;
  beside_program_.clear();
  for (HostSource* s : sources_) {
    if (!s->reads_terminal()) beside_program_.push_back(s);
  }
  return beside_program_;
}

void Machine::sleep_until(uint64_t t_us) {
  if (t_us > time_limit_us_) {
    clock_->sleep_until(time_limit_us_, polled_sources());
    throw TimeLimitReached{time_limit_us_};
  }
  present();
  ++sleeps_;
  clock_->sleep_until(t_us, polled_sources());
  check_signal();
}

void Machine::wait_until(uint64_t t_us) {
  check_signal();
  for (;;) {
    run_due_events();
    service_interrupts();
    if (now_us() >= t_us) {
      mark_us_ = std::max(mark_us_, t_us);
      return;
    }
    sleep_until(std::min(t_us, next_event_time()));
  }
}

uint64_t Machine::timeline_us() {
  uint64_t now = now_us();
  if (now < mark_us_ || now - mark_us_ > kSlipUs) mark_us_ = now;
  return mark_us_;
}

bool Machine::wait_for(const std::function<bool()>& done, uint64_t timeout_us) {
  check_signal();
  uint64_t deadline = now_us() + timeout_us;
  for (;;) {
    run_due_events();
    service_interrupts();
    // Waiting for something ends the program's timeline where it came.
    if (done()) {
      mark_us_ = now_us();
      return true;
    }
    if (now_us() >= deadline) {
      // The host may have delivered what was waited for while this program
      // was not running (a busy host runs it late): what its sources hold
      // now is taken before the wait is given up.
      if (!clock_->is_virtual()) {
        clock_->sleep_until(0, polled_sources());
        run_due_events();
        service_interrupts();
        if (done()) {
          mark_us_ = now_us();
          return true;
        }
      }
      mark_us_ = std::max(mark_us_, deadline);
      return false;
    }
    sleep_until(std::min(deadline, next_event_time()));
  }
}

void Machine::poll_host() {
  check_signal();
  if (!clock_->is_virtual()) clock_->sleep_until(0, polled_sources());
  run_due_events();
  service_interrupts();
  mark_us_ = now_us();
}

void Machine::idle(uint64_t slice_us) {
  // A program that has waited since its last question is not spinning. Time
  // alone is no sign: on the real clock a few microseconds pass between two
  // questions of a loop that does nothing else but redraw.
  if (sleeps_ != sleeps_at_last_idle_) {
    sleeps_at_last_idle_ = sleeps_;
    poll_host();
    return;
  }
  check_signal();
  uint64_t now = now_us();
  uint64_t deadline = std::min(now + slice_us, next_event_time());
  sleep_until(std::max(deadline, now));
  run_due_events();
  service_interrupts();
  sleeps_at_last_idle_ = sleeps_;
  mark_us_ = now_us();
}

void Machine::present() {
  if (display_ != nullptr) display_->present(video_);
}

void Machine::bell() {
  if (display_ != nullptr) display_->bell();
}

}  // namespace pc
