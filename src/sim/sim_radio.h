// The simulated radio framework: one radio per protocol family, behaving on
// the wire as the real radio does as the program expects it. A radio is a
// SerialBackend: it hears the bytes the program sends and answers through
// the UART's receiver, timed by the clock of the machine whose UART it is
// attached to, which it is made for. State lives in the object; nothing
// sleeps.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/serial_line.h"

namespace pc {
class Machine;
}

namespace sim {

// Operating modes the simulated radios know; each family maps its own codes.
enum class Mode { am, fm, cw, lsb, usb };

struct Faults {
  bool silent = false;          // hears nothing, says nothing
  bool no_echo = false;         // CI-V: the bus echo does not come back
  bool garbled_echo = false;    // CI-V: the echo comes back with a byte changed
  int garbled_echo_frames = 0;  // CI-V: garble only the echo of the next this-many frames
  bool short_replies = false;   // replies stop after half their length
  bool broken_replies = false;  // replies come with garbage bytes
};

struct MemoryChannel {
  bool used = false;
  uint64_t hz = 0;
  Mode mode = Mode::usb;
};

class SimRadio : public pc::SerialBackend {
 public:
  static constexpr int kChannels = 100;

  explicit SimRadio(pc::Machine& machine);
  ~SimRadio() override;

  // ---- what a test sets or reads
  Faults faults;
  uint64_t frequency_hz() const;       // of the VFO or memory channel in use
  void set_frequency_hz(uint64_t hz);  // "turns the dial"
  Mode mode() const;
  void set_mode(Mode m);
  int vfo() const { return vfo_; }  // 0 = A, 1 = B
  void select_vfo(int vfo) {
    vfo_ = vfo;
    memory_mode_ = false;
  }
  bool memory_mode() const { return memory_mode_; }
  int channel() const { return channel_; }
  bool select_channel(int channel);  // false: empty or out of range
  void enter_memory_mode() { memory_mode_ = true; }
  MemoryChannel& memory(int channel) { return memories_.at(channel); }
  bool scanning() const { return scanning_; }
  void start_scan();
  void stop_scan();
  const pc::LineFormat& format() const { return format_; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  // Every byte the program has put on the line, for wire-level tests.
  const std::vector<uint8_t>& heard() const { return heard_; }
  void clear_heard() { heard_.clear(); }

  // ---- SerialBackend
  void transmit(uint8_t byte) override;
  void set_format(const pc::LineFormat& format) override { format_ = format; }
  void set_lines(bool dtr, bool rts) override {
    dtr_ = dtr;
    rts_ = rts;
  }

 protected:
  // A byte of the program's, after the fault checks. Families parse here.
  virtual void hear(uint8_t byte) = 0;
  // Queues bytes to go back to the program, one character time apart, after
  // `delay_us`, with the short/broken reply faults applied.
  void reply(const std::vector<uint8_t>& bytes, uint64_t delay_us = 0);
  // Sends bytes back exactly as given, one character time apart.
  void send_raw(const std::vector<uint8_t>& bytes, uint64_t delay_us = 0);
  // Drops what is still to be sent back (a collision on a shared bus).
  void cancel_replies();
  bool replying() const;
  // Hands one byte to the program's receiver at once: the CI-V bus echo,
  // heard while the byte itself is on the line.
  void echo(uint8_t byte);
  // One scan step: the next frequency (VFO) or the next used channel.
  virtual void scan_step();

 private:
  void schedule_scan();

  pc::Machine& machine_;
  pc::LineFormat format_;
  bool dtr_ = false, rts_ = false;
  std::array<uint64_t, 2> vfo_hz_{14250000, 7050000};
  std::array<Mode, 2> vfo_mode_{Mode::usb, Mode::lsb};
  int vfo_ = 0;
  bool memory_mode_ = false;
  int channel_ = 1;
  std::array<MemoryChannel, kChannels> memories_{};
  bool scanning_ = false;
  uint64_t scan_event_ = 0;
  uint64_t line_free_us_ = 0;  // when the radio's own transmitter is free again
  // Reply bytes are events on the machine's clock; each carries the
  // generation it was sent in, and runs only while the radio lives and that
  // generation has not been cancelled.
  std::shared_ptr<uint64_t> generation_ = std::make_shared<uint64_t>(0);
  std::vector<uint8_t> heard_;
};

// A simulated radio of the model with this radio code (family in the high
// byte), for a UART of `machine`, or nullptr for a code no simulated radio
// speaks.
std::unique_ptr<SimRadio> make_sim_radio(pc::Machine& machine, uint16_t radio_code);

// The family radios (each in its own file).
std::unique_ptr<SimRadio> make_civ_sim(pc::Machine& machine, uint8_t address, bool four_byte_freq);
std::unique_ptr<SimRadio> make_kenwood_sim(pc::Machine& machine);
std::unique_ptr<SimRadio> make_yaesu_sim(pc::Machine& machine, uint8_t variant);
std::unique_ptr<SimRadio> make_tentec_sim(pc::Machine& machine, uint8_t variant);

}  // namespace sim
