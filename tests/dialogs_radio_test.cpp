#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "state/audience.h"
#include "command/interpreter.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/uart.h"
#include "screen/screen.h"
#include "sim/sim_radio.h"
#include "ui/dialogs.h"
#include "ui/main_screen.h"
#include "support/program_fixture.h"
#include "state/station.h"

namespace {

using testing_support::ProgramTest;

constexpr uint8_t kText = 0x1F, kBorder = 0x09;
constexpr uint8_t kScanUp = 0x48, kScanF7 = 0x41;

// The built-in radio (an ICOM on COM1) answered by its simulated radio.
class DialogsRadioTest : public ProgramTest {
 protected:
  DialogsRadioTest() : radio_(sim::make_sim_radio(machine(), station().settings.radio_code)) {
    station().settings.text_color = kText;
    station().settings.border_color = kBorder;
    machine().com(0).set_backend(radio_.get());
    reopen_serial_port(station());
  }
  ~DialogsRadioTest() override { machine().com(0).set_backend(nullptr); }
  // `action` runs while the window waits for a key, `ms` from now.
  void later(uint64_t ms, std::function<void()> action) { machine().schedule_in(ms * 1000, std::move(action)); }
  void expect_blank(int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        EXPECT_EQ(cell(row, column), (kText << 8) | ' ') << row << "," << column;
      }
    }
  }
  // The second of the four glyph rows of character `index` of the big digits.
  std::string glyph_middle(int index) { return text_at(11, 23 + 4 * index, 3); }
  static constexpr const char* kGlyphSecondRows[10] = {"\xDB \xDB", "  \xDB", "  \xDB",    "  \xDB",    "\xDB \xDB",
                                                       "\xDB  ",    "\xDB  ", "\xDB \xDB", "\xDB \xDB", "\xDB \xDB"};

  std::unique_ptr<sim::SimRadio> radio_;
  AudienceScope main_screen_{station(), Audience::main_screen};  // the dialogs open on the main screen
};

TEST_F(DialogsRadioTest, FrequencyWindowRetunesTheRadio) {
  radio_->set_frequency_hz(7050000);
  later(1, [&] { type("14.250.00\r"); });
  enter_frequency(station());
  EXPECT_EQ(radio_->frequency_hz(), 14250000u);
  EXPECT_EQ(output_.text(), "");
}

TEST_F(DialogsRadioTest, ScanWindowScansUntilEscOrF7AndTheDisplayFollows) {
  for (bool by_f7 : {false, true}) {
    radio_->set_frequency_hz(14000000);
    later(1500, [&] {
      EXPECT_TRUE(radio_->scanning());
      EXPECT_EQ(cell(20, 37), (kBorder << 8) | 0xC9);
      EXPECT_EQ(cell(22, 44), (kBorder << 8) | 0xBC);
      EXPECT_EQ(text_at(21, 39, 4), "SCAN");
      type("x\r");  // ignored, no bell
      press(kScanUp);
    });
    later(4000, [&] {
      EXPECT_TRUE(radio_->scanning());
      EXPECT_GT(radio_->frequency_hz(), 14000000u);
      // The poll runs in the window's loop: the frequency text follows the
      // radio, a poll or so behind it.
      int shown_khz = 0;
      ASSERT_EQ(std::sscanf(station().radio.freq_text, "14.%d.00", &shown_khz), 1) << station().radio.freq_text;
      EXPECT_LE(shown_khz, static_cast<int>(radio_->frequency_hz() / 1000 % 1000));
      EXPECT_GT(shown_khz, 0);
      if (by_f7) {
        press(kScanF7);
      } else {
        type("\x1b");
      }
    });
    put_cell(station(), 21, 36, 0x07, 'Q');
    scan_window(station());
    EXPECT_FALSE(radio_->scanning());
    // The status update after the last poll drew the text in big digits.
    for (int i = 3; i <= 5; ++i) {
      EXPECT_EQ(glyph_middle(i), kGlyphSecondRows[station().radio.freq_text[i] - '0']) << station().radio.freq_text;
    }
    EXPECT_EQ(display_.bells, 0);
    expect_blank(20, 36, 22, 44);
  }
}

}  // namespace
