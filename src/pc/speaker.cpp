/*
 * Turns port 61h writes and timer 2 changes into a tone timeline: both end in update(), which
 * recomputes the frequency and reports it only when it differs from the last.
 */
#include "pc/speaker.h"

#include "pc/machine.h"

namespace pc {

Speaker::Speaker(Machine& machine, IoBus& bus, Timer2& timer) : machine_(machine), timer_(timer) {
  port_ = bus.attach(speaker_port::kPort, 1, this);
  timer_.set_on_change([this] { update(); });
}

// The timer's callback captures this object, so it is cleared here; the timer must outlive the
// speaker.
Speaker::~Speaker() { timer_.set_on_change(nullptr); }

void Speaker::set_output(SpeakerOutput* output) {
  output_ = output;
  if (output_ != nullptr && hz_ != 0) output_->speaker_changed(machine_.timeline_us(), hz_);
}

uint8_t Speaker::in(uint16_t) { return port61_; }

void Speaker::out(uint16_t, uint8_t value) {
  port61_ = value & speaker_port::kWritable;
  update();
}

void Speaker::update() {
  constexpr uint8_t kBoth = speaker_port::kTimer2Gate | speaker_port::kSpeakerData;
  double hz = 0;
  if ((port61_ & kBoth) == kBoth && timer_.loaded() && timer_.square_wave()) {
    // divisor() is never 0; a count of 1193 gives about 1000 Hz.
    hz = static_cast<double>(pit::kInputHz) / timer_.divisor();
  }
  if (hz == hz_) return;
  hz_ = hz;
  if (output_ != nullptr) output_->speaker_changed(machine_.timeline_us(), hz_);
}

}  // namespace pc
