/*
 * Drives a simulated PC through its clock, event queue, interrupt controller and DOS file lookup,
 * and checks what each does to simulated time and to the order of callbacks. The fixture tests run
 * on a virtual clock, so waiting moves time forward in exact microseconds and results can be
 * compared for equality. Two further tests build a machine on a hand-written clock that reproduces
 * one awkward timing pattern. Whichever machine is in use is registered through a global pointer,
 * which the fixture and the creeping clock test clear before that machine goes away.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace {

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() : m(std::make_unique<pc::VirtualClock>()) { pc::set_machine(&m); }
  ~MachineTest() override { pc::set_machine(nullptr); }
  pc::Machine m;
};

// The handlers are plain functions whose one argument is the machine, so they reach the test's log
// through this pointer. It must point at a live vector before an interrupt can be delivered.
std::vector<int>* g_log = nullptr;
void isr_line3(void* machine) {
  g_log->push_back(3);
  static_cast<pc::Machine*>(machine)->outb(pc::Pic::kCommandPort, pc::Pic::kEoi);
}
void isr_line4(void* machine) {
  g_log->push_back(4);
  static_cast<pc::Machine*>(machine)->outb(pc::Pic::kCommandPort, pc::Pic::kEoi);
}

TEST_F(MachineTest, EventsRunInTimeOrderAsTheProgramWaits) {
  std::vector<int> order;
  m.schedule_at(3000, [&] { order.push_back(3); });
  m.schedule_at(1000, [&] { order.push_back(1); });
  pc::EventId cancelled = m.schedule_at(2000, [&] { order.push_back(2); });
  m.cancel(cancelled);
  // Stops between events: the one at 1000 has run, the one at 2000 was cancelled and the one at
  // 3000 is pending. The next wait therefore ends at 3000, not at its limit of 12500.
  m.wait_us(2500);
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_EQ(m.now_us(), 2500u);
  bool done = m.wait_for([&] { return order.size() == 2; }, 10000);
  EXPECT_TRUE(done);
  EXPECT_EQ(m.now_us(), 3000u);
  EXPECT_FALSE(m.wait_for([] { return false; }, 500));
  EXPECT_EQ(m.now_us(), 3500u);
}

TEST_F(MachineTest, InterruptsAreDeliveredByPriorityOnlyWhenEnabledAndUnmasked) {
  std::vector<int> log;
  g_log = &log;
  m.set_vector(8 + 3, {&isr_line3, &m});
  m.set_vector(8 + 4, {&isr_line4, &m});
  m.outb(pc::Pic::kMaskPort, 0xFF & ~(1 << 3) & ~(1 << 4));
  m.cli();
  // Raised in the opposite order to the expected log, so that 3 before 4 shows priority and not
  // arrival.
  m.pic().set_line(4, true);
  m.pic().set_line(3, true);
  m.service_interrupts();
  EXPECT_TRUE(log.empty());
  m.sti();
  EXPECT_EQ(log, (std::vector<int>{3, 4}));
  // A level held high raises no second request; a new edge does.
  m.service_interrupts();
  EXPECT_EQ(log.size(), 2u);
  // The line has to fall before raising it counts as a new edge.
  m.pic().set_line(4, false);
  m.outb(pc::Pic::kMaskPort, 0xFF);
  m.pic().set_line(4, true);
  m.service_interrupts();
  EXPECT_EQ(log.size(), 2u);  // masked: waits in the request register
  m.outb(pc::Pic::kMaskPort, 0xEF);
  EXPECT_EQ(log.back(), 4);
  g_log = nullptr;
}

TEST_F(MachineTest, EmptyBusReadsFFAndVectorsStartNonNull) {
  EXPECT_EQ(m.inb(0x300), 0xFF);
  EXPECT_NE(m.get_vector(0x1B), pc::Isr{});
  EXPECT_NE(m.get_vector(0x23), pc::Isr{});
  EXPECT_EQ(m.inb(pc::Pic::kMaskPort), pc::Pic::kBootMask);
}

TEST_F(MachineTest, AskingAgainWithNoTimePassingYieldsInsteadOfSpinning) {
  m.idle(20000);  // time has "passed" since the start: no wait
  uint64_t t = m.now_us();
  m.idle(20000);
  EXPECT_EQ(m.now_us(), t + 20000);
  m.schedule_in(5000, [] {});
  m.idle(20000);  // wakes for the device event
  EXPECT_EQ(m.now_us(), t + 25000);
}

// A clock that moves a little at every reading, as the real clock does
// while the program redraws between two questions.
class CreepingClock final : public pc::Clock {
 public:
  // Each reading adds 3, so two calls in a row never see equal times, and idling cannot rely on
  // equality to notice that nothing was waited for.
  uint64_t now_us() const override { return now_ += 3; }
  bool is_virtual() const override { return true; }
  void sleep_until(uint64_t deadline_us, std::span<pc::HostSource* const>) override {
    if (deadline_us > now_) now_ = deadline_us;
  }

 private:
  mutable uint64_t now_ = 0;
};

TEST(MachineIdle, AskingAgainWithoutWaitingYieldsEvenThoughTheClockMoved) {
  pc::Machine creeping(std::make_unique<CreepingClock>());
  pc::set_machine(&creeping);
  creeping.idle(20000);
  uint64_t t = creeping.now_us();
  for (int i = 0; i < 5; ++i) creeping.idle(20000);
  EXPECT_GE(creeping.now_us(), t + 5 * 20000);
  pc::set_machine(nullptr);
}

// The real clock on a busy host: a wait's sleep ends at its deadline, and
// the input that came meanwhile is seen only by the next look at the host.
class BusyHostClock final : public pc::Clock {
 public:
  uint64_t now_us() const override { return now_; }
  bool is_virtual() const override { return false; }
  // A deadline still ahead only moves the time, leaving the sources unasked; a deadline already
  // reached asks them without moving it. A wait must therefore look once more after its sleep.
  void sleep_until(uint64_t deadline_us, std::span<pc::HostSource* const> sources) override {
    if (deadline_us > now_) {
      now_ = deadline_us;
      return;
    }
    for (pc::HostSource* s : sources) s->on_ready();
  }

 private:
  uint64_t now_ = 0;
};

class ArrivedInput final : public pc::HostSource {
 public:
  int fd() const override { return 0; }
  void on_ready() override { taken = true; }
  bool taken = false;
};

TEST(MachineWait, InputTheHostDeliveredBeforeTheDeadlineEndsTheWait) {
  pc::Machine busy(std::make_unique<BusyHostClock>());
  ArrivedInput input;
  busy.add_source(&input);
  EXPECT_TRUE(busy.wait_for([&] { return input.taken; }, 38000));
  EXPECT_EQ(busy.now_us(), 38000u);
  // The machine holds a pointer to this local object, which is destroyed before the machine is.
  busy.remove_source(&input);
  EXPECT_FALSE(busy.wait_for([] { return false; }, 38000)) << "nothing came: the wait ends at its deadline";
  EXPECT_EQ(busy.now_us(), 76000u);
}

TEST_F(MachineTest, TimeLimitStopsAHangingProgram) {
  m.set_time_limit(1000000);
  EXPECT_THROW(m.wait_us(2000000), pc::TimeLimitReached);
}

TEST_F(MachineTest, DosFindsFilesWithoutRegardToCase) {
  EXPECT_TRUE(pc::dos_match("*.TVX", "net.tvx"));
  EXPECT_FALSE(pc::dos_match("*.TVX", "net.tvx~"));
  EXPECT_TRUE(pc::dos_match("A?C", "abc"));
  EXPECT_EQ(m.dos().open_file("../etc/passwd", "rb"), nullptr);
}

}  // namespace
