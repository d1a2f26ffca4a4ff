// What the setup menu's tests share: the screen colours they run in, the
// keys by scan code, and scripts of steps run while the program waits.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "screen/editor.h"
#include "state/settings.h"
#include "support/sim_fixture.h"
#include "state/station.h"

namespace setup_testing {

constexpr uint8_t kText = 0x1F, kHilite = 0x4E, kBorder = 0x09;

namespace scan {
constexpr uint8_t kF1 = 0x3B, kF8 = 0x42, kF9 = 0x43, kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B,
                  kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51;
}

// A simulated IC-271 on COM1, the port open, the colours distinct.
class SetupFixture : public testing_support::SimRadioTest {
 protected:
  SetupFixture() {
    station().settings.text_color = kText;
    station().settings.hilite_color = kHilite;
    station().settings.border_color = kBorder;
  }

  // Runs the steps one after the other, each `gap_ms` after the one before,
  // while the program waits for keys: a step looks at the screen and types.
  void steps(std::vector<std::function<void()>> list, uint64_t gap_ms = 50) {
    EXPECT_EQ(steps_done_, steps_ ? steps_->size() : 0) << "a script did not run to its end";
    steps_ = std::make_shared<std::vector<std::function<void()>>>(std::move(list));
    steps_done_ = 0;
    gap_us_ = gap_ms * 1000;
    run_step(0);
  }
  // Every step of the last script ran.
  void TearDown() override { EXPECT_EQ(steps_done_, steps_ ? steps_->size() : 0) << "a script did not run to its end"; }
  void keys(const std::vector<uint8_t>& scans) {
    for (uint8_t s : scans) press(s);
  }
  void expect_blank(int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        ASSERT_EQ(cell(row, column), (station().settings.text_color << 8) | 0x20) << row << "," << column;
      }
    }
  }
  // Every cell of a run in one attribute.
  void expect_attributes(int row, int column, int count, uint8_t attribute) {
    for (int i = 0; i < count; ++i) EXPECT_EQ(attr(row, column + i), attribute) << row << "," << column + i;
  }

 private:
  void run_step(size_t i) {
    if (i >= steps_->size()) return;
    std::shared_ptr<std::vector<std::function<void()>>> list = steps_;
    machine().schedule_in(gap_us_, [this, list, i] {
      (*list)[i]();
      ++steps_done_;
      run_step(i + 1);
    });
  }
  std::shared_ptr<std::vector<std::function<void()>>> steps_;
  size_t steps_done_ = 0;
  uint64_t gap_us_ = 0;
};

}  // namespace setup_testing
