/*
 * Holds the state and timing shared by the simulated radios and builds the right radio for a radio
 * code. Bytes from the program enter at transmit, which logs them and passes them to the family's
 * hear; that parser changes the VFO, memory or scan state and may answer through reply, which
 * applies the faults and has send_raw queue the bytes on the machine's clock. Scanning runs on the
 * same clock as a chain of one-shot events. Both kinds of event check generation_ before touching
 * the radio, since they can outlive it.
 */
#include "sim/sim_radio.h"

#include "pc/machine.h"
#include "sim/civ_sim.h"
#include "state/family_table.h"

namespace sim {

namespace {
// A scanning radio moves on this often, and by this much on a VFO.
constexpr uint64_t kScanStepUs = 250000;
constexpr uint64_t kScanStepHz = 10000;
}  // namespace

SimRadio::SimRadio(pc::Machine& machine) : machine_(machine) {
  // A few channels are programmed; the rest are empty, so refusals happen.
  const uint64_t programmed[][2] = {{1, 3560000},  {2, 7030000},   {3, 14070000},   {5, 14250000},
                                    {7, 21300000}, {12, 28400000}, {20, 144200000}, {99, 50125000}};
  for (const auto& p : programmed) {
    memories_[p[0]].used = true;
    memories_[p[0]].hz = p[1];
    memories_[p[0]].mode = p[1] < 10000000 ? Mode::lsb : Mode::usb;
  }
}

SimRadio::~SimRadio() {
  // Attached, its machine is there still (a UART detaches its backend as it
  // goes); a scan step left behind otherwise finds the radio gone.
  if (scan_event_ != 0 && receiver() != nullptr) machine_.cancel(scan_event_);
}

uint64_t SimRadio::frequency_hz() const { return memory_mode_ ? memories_[channel_].hz : vfo_hz_[vfo_]; }

// In memory mode this rewrites the stored channel itself; the VFO keeps its own frequency.
void SimRadio::set_frequency_hz(uint64_t hz) {
  if (memory_mode_) {
    memories_[channel_].hz = hz;
  } else {
    vfo_hz_[vfo_] = hz;
  }
}

Mode SimRadio::mode() const { return memory_mode_ ? memories_[channel_].mode : vfo_mode_[vfo_]; }

void SimRadio::set_mode(Mode m) {
  if (memory_mode_) {
    memories_[channel_].mode = m;
  } else {
    vfo_mode_[vfo_] = m;
  }
}

bool SimRadio::select_channel(int channel) {
  // The range test must come before the index. A refusal leaves the current channel and mode as
  // they were.
  if (channel < 0 || channel >= kChannels || !memories_[channel].used) return false;
  channel_ = channel;
  memory_mode_ = true;
  return true;
}

void SimRadio::start_scan() {
  if (scanning_) return;
  scanning_ = true;
  schedule_scan();
}

void SimRadio::stop_scan() {
  scanning_ = false;
  if (scan_event_ != 0) machine_.cancel(scan_event_);
  scan_event_ = 0;
}

void SimRadio::schedule_scan() {
  std::weak_ptr<uint64_t> token = generation_;
  scan_event_ = machine_.schedule_in(kScanStepUs, [this, token] {
    if (token.expired()) return;
    // This event has fired, so its id is spent; zero means none is pending to cancel.
    scan_event_ = 0;
    if (!scanning_) return;
    scan_step();
    schedule_scan();
  });
}

void SimRadio::scan_step() {
  if (!memory_mode_) {
    set_frequency_hz(frequency_hz() + kScanStepHz);
    return;
  }
  // Wraps past the last channel: from 99 it tries 0, which starts out empty, then stops at 1. The
  // last try is the current channel, so a lone used channel stays selected.
  for (int i = 1; i <= kChannels; ++i) {
    int c = (channel_ + i) % kChannels;
    if (memories_[c].used) {
      channel_ = c;
      return;
    }
  }
}

void SimRadio::transmit(uint8_t byte) {
  heard_.push_back(byte);
  if (faults.silent) return;
  hear(byte);
}

void SimRadio::send_raw(const std::vector<uint8_t>& bytes, uint64_t delay_us) {
  pc::Machine& m = machine_;
  uint64_t t = m.now_us() + delay_us;
  // Replies queue behind one another: at time 1000 with delay 2000 and the line busy until 5000,
  // the first byte arrives one character time after 5000.
  if (t < line_free_us_) t = line_free_us_;
  uint64_t step = format_.char_time_us();
  std::weak_ptr<uint64_t> token = generation_;
  uint64_t generation = *generation_;
  for (uint8_t b : bytes) {
    t += step;
    m.schedule_at(t, [this, b, token, generation] {
      std::shared_ptr<uint64_t> alive = token.lock();
      if (alive == nullptr || *alive != generation) return;
      if (receiver() != nullptr) receiver()->receive(b);
    });
  }
  line_free_us_ = t;
}

void SimRadio::cancel_replies() {
  // Queued events stay on the clock but find a newer generation and do nothing.
  ++*generation_;
  line_free_us_ = 0;
}

bool SimRadio::replying() const { return machine_.now_us() < line_free_us_; }

void SimRadio::echo(uint8_t byte) {
  if (receiver() != nullptr) receiver()->receive(byte);
}

void SimRadio::reply(const std::vector<uint8_t>& bytes, uint64_t delay_us) {
  if (faults.silent) return;
  std::vector<uint8_t> out = bytes;
  // Halving rounds down and comes before the garbling, so an 11-byte reply leaves as 5 bytes.
  if (faults.short_replies) out.resize(out.size() / 2);
  if (faults.broken_replies) {
    for (size_t i = 0; i < out.size(); i += 3) out[i] = static_cast<uint8_t>(out[i] ^ 0x5A);
  }
  send_raw(out, delay_us);
}

namespace {

std::unique_ptr<SimRadio> make_civ_at(pc::Machine& machine, uint8_t address) {
  const CivModel* model = find_civ_model(address);
  // An address outside the model table gets the five-byte frequency field.
  return make_civ_sim(machine, address, model != nullptr && model->four_byte_freq);
}
std::unique_ptr<SimRadio> make_kenwood(pc::Machine& machine, uint8_t) { return make_kenwood_sim(machine); }

// Each family's simulated radio, made from the low byte of the radio code.
struct FamilySim {
  Family family;
  std::unique_ptr<SimRadio> (*make)(pc::Machine& machine, uint8_t low_byte);
};
constexpr FamilySim kFamilySims[] = {
    {Family::civ, make_civ_at},
    {Family::kenwood, make_kenwood},
    {Family::yaesu, make_yaesu_sim},
    {Family::tentec, make_tentec_sim},
};
static_assert(one_row_per_family(kFamilySims), "every family has its simulated radio, in the order of family_table");

}  // namespace

std::unique_ptr<SimRadio> make_sim_radio(pc::Machine& machine, uint16_t radio_code) {
  return family_row(kFamilySims, radio_family(radio_code)).make(machine, static_cast<uint8_t>(radio_code & 0xFF));
}

}  // namespace sim
