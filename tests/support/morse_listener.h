// Listens in send_morse's place for the alarms, the schedule and the macro
// picker, and in start_morse's for the plain lines' feedback: each text
// with its speed, the moment it was sent and the message bar as it stood
// then. While installed, nothing sounds and no time passes
// unless `during` makes it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct SentMorse {
  std::string text;
  int speed;
  uint64_t at_us;
  std::string bar;  // row 16, columns 23 to 58
  bool bar_highlighted;
};

class MorseListener {
 public:
  MorseListener();
  ~MorseListener();
  MorseListener(const MorseListener&) = delete;
  MorseListener& operator=(const MorseListener&) = delete;

  std::vector<std::string> texts() const;
  std::vector<SentMorse> sent;
  // Runs inside each send, after it is recorded (a key pressed meanwhile).
  std::function<void()> during;
};

}  // namespace testing_support
