// The Morse sender on the virtual clock: its signs, its timing, its tone,
// and what goes on while it sends.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/delay.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "screen/keyboard.h"
#include "serial/serial.h"
#include "support/program_fixture.h"
#include "support/speaker_log.h"
#include "timekeeping/morse.h"

namespace {

using testing_support::morse_heard;
using testing_support::SpeakerLog;

// 1193182 Hz is the input clock of the PC's timer chip, which divides it by a whole number:
// 1193182 / 730 is 1634.5, cut to 1634, so the 730 Hz asked for come out as 730.2.
constexpr double kToneHz = 1193182.0 / 1634;

class MorseTest : public testing_support::ProgramTest {
 protected:
  MorseTest() { machine().speaker().set_output(&log); }
  // The log is destroyed before the base class and its machine, so the speaker must let go of it
  // first.
  ~MorseTest() override { machine().speaker().set_output(nullptr); }

  // Sends `text` at `speed`; what it spelled, and how long it took in ms.
  std::string send(const char* text, int speed = 20) {
    log.changes.clear();
    start_us = machine().now_us();
    send_morse(station(), text, speed);
    took_ms = (machine().now_us() - start_us) / 1000;
    return morse_heard(log.changes, morse_dot_ms(speed), kToneHz);
  }
  uint64_t start_us = 0;
  uint64_t took_ms = 0;
  SpeakerLog log;
};

// Offsets of the speaker's edges from `start_us`, in ms.
std::vector<uint64_t> edges_ms(const SpeakerLog& log, uint64_t start_us) {
  std::vector<uint64_t> out;
  for (const SpeakerLog::Change& c : log.changes) out.push_back((c.t_us - start_us) / 1000);
  return out;
}

// Tone on and tone off in turn. The first S ends at 275; one dot of gap after the element and
// three after the letter put the O at 275 + 55 + 165 = 495.
const std::vector<uint64_t> kSosEdgesMs = {0,   55,  110, 165,  220,  275,  495,  660,  715,
                                           880, 935, 1100, 1320, 1375, 1430, 1485, 1540, 1595};

TEST_F(MorseTest, SosAtSpeed20IsExactToTheMillisecond) {
  machine().wait_us(1000);
  EXPECT_EQ(send("SOS"), "... --- ...");
  // S: three 55 ms tones, 55 ms apart, then 55 + 165 ms; O: 165 ms tones.
  EXPECT_EQ(edges_ms(log, start_us), kSosEdgesMs);
  // The last letter keeps its gaps too: 1595 + 55 + 165.
  EXPECT_EQ(took_ms, 1815u);
  EXPECT_EQ(machine().speaker().tone_hz(), 0);
}

// start_morse returns at once, and the station goes on (keys, waits) while
// the same edges as send_morse's come at the same moments.
TEST_F(MorseTest, AStartedMessageSoundsOnItsOwnTimelineWithTheSameEdges) {
  machine().wait_us(1000);
  start_us = machine().now_us();
  start_morse(station(), "SOS", 20);
  EXPECT_EQ(machine().now_us(), start_us);
  EXPECT_TRUE(morse_sounding(station()));
  // 300 ms falls into the silence between S and O, and the 10 ms polling below sees the key by 310
  // ms, within the 320 allowed.
  machine().schedule_in(300000, [this] { machine().keyboard().push({'x', 0x2D}); });
  while (!key_waiting(station())) machine().wait_us(10000);
  EXPECT_EQ(read_key(station()), 'x');
  EXPECT_LT(machine().now_us() - start_us, 320000u) << "the key was taken while the message sounded";
  finish_morse(station());
  EXPECT_EQ(machine().now_us() - start_us, 1815000u) << "finish_morse waits for the last gap";
  EXPECT_FALSE(morse_sounding(station()));
  EXPECT_EQ(edges_ms(log, start_us), kSosEdgesMs);
  EXPECT_EQ(morse_heard(log.changes, 55, kToneHz), "... --- ...");
}

TEST_F(MorseTest, ANewMessageReplacesOneStillSoundingStopSilencesAndABlockingSendWaits) {
  machine().wait_us(1000);
  start_us = machine().now_us();
  start_morse(station(), "SOS", 20);
  machine().wait_us(239000);  // inside the third dot of S
  ASSERT_NE(machine().speaker().tone_hz(), 0);
  start_morse(station(), "E", 20);
  machine().wait_us(2000000);
  // 239 comes twice because the third dot is switched off and E switched on at the same moment;
  // E's 55 ms then end at 294.
  EXPECT_EQ(edges_ms(log, start_us), (std::vector<uint64_t>{0, 55, 110, 165, 220, 239, 239, 294}))
      << "S cut off where E began, E whole, nothing of S after it";
  log.changes.clear();
  start_morse(station(), "T", 20);
  machine().wait_us(100000);
  // T is a single tone of 165 ms, so 100 ms in it still sounds; stopping it gives the second and
  // last edge.
  stop_morse(station());
  EXPECT_EQ(machine().speaker().tone_hz(), 0);
  EXPECT_FALSE(morse_sounding(station()));
  machine().wait_us(2000000);
  EXPECT_EQ(log.changes.size(), 2u) << "stopped: the rest of T never comes";
  // A blocking send waits for a started message to end.
  log.changes.clear();
  start_us = machine().now_us();
  start_morse(station(), "SOS", 20);
  send_morse(station(), "E", 20);
  EXPECT_EQ(morse_heard(log.changes, 55, kToneHz), "... --- ... .");
  // E takes one dot and four dots of gap, 5 * 55 = 275 ms.
  EXPECT_EQ(machine().now_us() - start_us, 1815000u + 275000u) << "SOS whole, then E";
}

TEST_F(MorseTest, TextRulesBlankUnderscoreLowerCaseAndCharactersOutsideTheTable) {
  struct Case {
    const char* text;
    const char* heard;
    // Zero leaves the time unchecked, except where nothing is heard; there it is compared as it
    // stands.
    uint64_t ms;
  } cases[] = {
      {"a b", ".- / -...", 55 * (9 + 3 + 13)},  // A with its gap, 3 dots, B
      {"A_B", ".- / -...", 55 * (9 + 3 + 13)},
      {"DL1ABC/P", "-.. .-.. .---- .- -... -.-. -..-. .--.", 0},
      {"sos", "... --- ...", 1815},
      {"", "", 0},
      {"#-=\xE9", "", 0},
      {"E#E", ". .", 55 * (1 + 4 + 1 + 4)},
      {" ", "", 165},
  };
  // A blank adds three dots to the four that follow a letter, which makes seven between words;
  // alone it is 165 ms of silence. A character outside the table takes no time: E#E lasts as long
  // as two plain Es, 10 dots.
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.text), c.heard) << c.text;
    if (c.ms != 0 || c.heard[0] == '\0') {
      EXPECT_EQ(took_ms, c.ms) << c.text;
    }
  }
}

TEST_F(MorseTest, EveryCharacterOfTheTableHasItsPattern) {
  // clang-format off
  const char* expected[][2] = {
      {"A", ".-"},     {"B", "-..."},   {"C", "-.-."},   {"D", "-.."},    {"E", "."},      {"F", "..-."},
      {"G", "--."},    {"H", "...."},   {"I", ".."},     {"J", ".---"},   {"K", "-.-"},    {"L", ".-.."},
      {"M", "--"},     {"N", "-."},     {"O", "---"},    {"P", ".--."},   {"Q", "--.-"},   {"R", ".-."},
      {"S", "..."},    {"T", "-"},      {"U", "..-"},    {"V", "...-"},   {"W", ".--"},    {"X", "-..-"},
      {"Y", "-.--"},   {"Z", "--.."},   {"1", ".----"},  {"2", "..---"},  {"3", "...--"},  {"4", "....-"},
      {"5", "....."},  {"6", "-...."},  {"7", "--..."},  {"8", "---.."},  {"9", "----."},  {"0", "-----"},
      {"@", ".-.-."},  {"*", "...-.-"}, {"|", "-...-"},  {"/", "-..-."},  {".", ".-.-.-"}, {",", "--..--"},
      {"?", "..--.."},
  };
  // clang-format on
  int entries = 0;
  while (morse_table[entries].character != 0) ++entries;
  // 26 letters, 10 digits and 7 signs; the entry with character 0 that stops the count is not
  // included.
  EXPECT_EQ(entries, 43);
  // Both limits are needed: the first keeps i inside expected, the second inside the table should
  // it be shorter.
  for (int i = 0; i < 43 && i < entries; ++i) {
    EXPECT_EQ(std::string(1, morse_table[i].character), expected[i][0]) << "table order, entry " << i;
    EXPECT_EQ(send(expected[i][0]), expected[i][1]) << expected[i][0];
  }
}

TEST_F(MorseTest, SpeedSetsEveryLengthByTheIntegerFormulaAndOutOfRangeSendsNothing) {
  struct Case {
    int speed;
    // Lengths are whole milliseconds, and dividing the length at speed 1 does not give the others:
    // 1111 / 11 is 101, yet speed 11 must give 100.
    int dot_ms;
  } cases[] = {{1, 1111}, {10, 111}, {11, 100}, {20, 55}, {25, 44}, {100, 11}, {327, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(morse_dot_ms(c.speed), c.dot_ms) << c.speed;
    EXPECT_EQ(send("A", c.speed), ".-") << c.speed;
    EXPECT_EQ(took_ms, static_cast<uint64_t>(c.dot_ms) * (1 + 1 + 3 + 1 + 3)) << c.speed;
  }
  for (int speed : {0, -20, 328, 1000}) {
    EXPECT_EQ(send("A", speed), "") << speed;
    EXPECT_EQ(took_ms, 0u) << speed;
    send_morse_pattern(station(), ".-", speed);
    EXPECT_EQ(machine().now_us(), start_us) << speed;
  }
}

TEST_F(MorseTest, ToneOnProgramsTheTimerAsTheChipExpects) {
  tone_on(station(), 730);
  EXPECT_DOUBLE_EQ(machine().speaker().tone_hz(), kToneHz);
  // Bit 0 of port 61h gates the timer channel and bit 1 passes its output to the speaker; a tone
  // needs both.
  EXPECT_EQ(machine().inb(0x61) & 0x03, 0x03);
  tone_on(station(), 1000);
  EXPECT_DOUBLE_EQ(machine().speaker().tone_hz(), 1193182.0 / 1193);
  tone_off(station());
  EXPECT_EQ(machine().speaker().tone_hz(), 0);
  // Bits 2 and 3 are set and the two speaker bits clear, so tone_off must clear just those two to
  // get back to 0x0C.
  machine().outb(0x61, 0x0C);
  tone_on(station(), 730);
  tone_off(station());
  EXPECT_EQ(machine().inb(0x61), 0x0C) << "the other bits of port 61h stay as they were";
  tone_on(station(), 0);
  EXPECT_EQ(machine().speaker().tone_hz(), 0);
}

TEST_F(MorseTest, KeysTypedWhileSendingWaitInOrderAndSerialBytesKeepArriving) {
  SerialPort* port = serial_open(station(), 0x3F8, 4, 96, serial_option::kReceiveQueue, 64);
  ASSERT_NE(port, nullptr);
  machine().schedule_in(100000, [this] { machine().keyboard().push({'x', 0x2D}); });
  // This comes about half-way through the 1815 ms. The test reads the port only after the sending,
  // so the byte has to reach the receive queue meanwhile.
  machine().schedule_in(900000, [this] {
    machine().com(0).receive(0x42);
    machine().keyboard().push({'y', 0x15});
  });
  send("SOS");
  EXPECT_EQ(took_ms, 1815u) << "keys do not cut the sending short";
  EXPECT_EQ(serial_get_byte(station(), port), 0x42);
  ASSERT_TRUE(key_waiting(station()));
  EXPECT_EQ(read_key(station()), 'x');
  EXPECT_EQ(read_key(station()), 'y');
  serial_close(station(), port);
}

// A host that wakes 0.7 ms after every deadline, and work that takes time.
class LateClock final : public pc::Clock {
 public:
  uint64_t now_us() const override { return now_; }
  bool is_virtual() const override { return true; }
  // Overshoots by 700 us only if the deadline is still ahead; one already passed costs no time.
  void sleep_until(uint64_t deadline_us, std::span<pc::HostSource* const>) override {
    if (deadline_us > now_) now_ = deadline_us + 700;
  }
  void work(uint64_t us) { now_ += us; }

 private:
  uint64_t now_ = 1000000;
};

TEST_F(MorseTest, HostWakingLateNeitherStretchesTheElementsNorAddsUpAcrossThem) {
  auto owned = std::make_unique<LateClock>();
  LateClock& clock = *owned;
  pc::Machine late(std::move(owned));
  pc::set_machine(&late);
  Station late_station(late);
  delay_ms(late, 0);  // the delay's first call on this machine, as start-up makes it
  SpeakerLog heard;
  late.speaker().set_output(&heard);
  uint64_t start = late.now_us();
  send_morse(late_station, "SOS", 20);
  EXPECT_EQ(morse_heard(heard.changes, 55, kToneHz), "... --- ...");
  EXPECT_EQ(heard.changes.front().t_us, start);
  // The element waits follow planned deadlines; counted from each late wake-up instead, the 700 us
  // would pile up.
  EXPECT_EQ(late.now_us(), start + 1815000 + 700) << "one late wake-up, not one per element";
  // Work of more than the slip before a wait: the wait counts from the present.
  clock.work(pc::Machine::kSlipUs + 1000);
  uint64_t before = late.now_us();
  late.wait_us(10000);
  EXPECT_EQ(late.now_us(), before + 10000 + 700);
  // A started message's edges, run late by the host, keep their moments.
  heard.changes.clear();
  // The edges are placed on the timeline, while now_us already reads 700 us later after the wait
  // above; measured from that, they would miss the whole milliseconds.
  start = late.timeline_us();
  start_morse(late_station, "SOS", 20);
  finish_morse(late_station);
  EXPECT_EQ(edges_ms(heard, start), kSosEdgesMs);
  for (size_t i = 0; i < heard.changes.size(); ++i)
    EXPECT_EQ((heard.changes[i].t_us - start) % 1000, 0u) << "edge " << i << " at its exact moment";
  late.speaker().set_output(nullptr);
  // The machine named late ends with this test, so the fixture's must be current again. The checks
  // above are all EXPECT, since a failed ASSERT would return early and skip this.
  pc::set_machine(&machine());
}

}  // namespace
