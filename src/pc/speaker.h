// The PC speaker: port 61h gates timer channel 2 onto the speaker. The
// speaker's output is a timeline on the machine's clock, a change at a time
// to a tone frequency or to silence, handed to a SpeakerOutput (the host's
// sound card, a WAV recorder, a test).
#pragma once
#include <cstdint>

#include "pc/io_bus.h"
#include "pc/timer.h"

namespace pc {

class Machine;

namespace speaker_port {

constexpr uint16_t kPort = 0x61;
constexpr uint8_t kTimer2Gate = 0x01;   // bit 0: timer 2 counts
constexpr uint8_t kSpeakerData = 0x02;  // bit 1: timer 2's output reaches the speaker
// Bits 0-3 are the program's to write; bits 4-7 are status on the real
// machine (refresh toggle, timer 2 output, parity errors) and read 0 here.
constexpr uint8_t kWritable = 0x0F;

}  // namespace speaker_port

class SpeakerOutput {
 public:
  virtual ~SpeakerOutput() = default;
  // From `t_us` on the speaker sounds a square wave of `hz`, or is silent
  // when `hz` is 0. Changes come in time order; a new tone starts its wave
  // afresh, as the timer does when its count is loaded or its gate opens.
  virtual void speaker_changed(uint64_t t_us, double hz) = 0;
};

class Speaker final : public IoDevice {
 public:
  // Attaches port 61h to `bus` and listens to `timer`; changes are stamped
  // on `machine`'s program timeline.
  Speaker(Machine& machine, IoBus& bus, Timer2& timer);
  ~Speaker() override;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Where the timeline goes; nullptr for nowhere. A new output is told the
  // present state at once when the speaker sounds.
  void set_output(SpeakerOutput* output);
  SpeakerOutput* output() const { return output_; }

  // The tone sounding now, 0 for silence. The speaker sounds while both the
  // gate and the data bit of port 61h are set and timer 2 holds a count in
  // square-wave mode; its frequency is the timer's input clock over the count.
  double tone_hz() const { return hz_; }

  // ---- IoDevice
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  void update();

  Machine& machine_;
  Timer2& timer_;
  uint8_t port61_ = 0;
  double hz_ = 0;
  SpeakerOutput* output_ = nullptr;
  PortHandle port_;
};

}  // namespace pc
