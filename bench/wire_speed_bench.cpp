// At the speed of the wire: the whole program on the virtual clock against
// each family's simulated radio, every byte on the line timed as the UART
// hands it over. Per family:
// - key to wire: Up pressed at random moments of the poll, to the first
//   byte of the frame it sends (median and worst);
// - knob to screen: the radio's frequency changed at random moments, to the
//   frequency text showing it;
// - a network client's get and set, from its line to the answer;
// - batch FREQ, FREQ+MODE and MEMO with and without the confirming read,
//   against the floor: the bytes at the line rate, the pauses of the
//   family's pacing, and the answer bytes the confirmation waits for.
// Station time is exact here; a whole run on the real clock adds the
// process start-up (bench/batch_confirm_bench).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "control/control_port.h"
#include "core/startup.h"
#include "bench_machine.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "sim/sim_radio.h"
#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

// The line between the UART and the simulated radio, with every byte the
// program sends and the moment its first bit went out.
class Tap final : public pc::SerialBackend {
 public:
  explicit Tap(sim::SimRadio& radio) : radio_(radio) {}
  void transmit(uint8_t byte) override {
    sent.push_back({pc::machine().now_us() - format_.char_time_us(), byte});
    radio_.transmit(byte);
  }
  void set_format(const pc::LineFormat& format) override {
    format_ = format;
    radio_.set_format(format);
  }
  void set_lines(bool dtr, bool rts) override { radio_.set_lines(dtr, rts); }
  struct Byte {
    uint64_t at_us;
    uint8_t value;
  };
  std::vector<Byte> sent;

 private:
  sim::SimRadio& radio_;
  pc::LineFormat format_;
};

struct BenchStation {
  BenchMachine bench{std::make_unique<pc::VirtualClock>()};
  pc::Machine& machine = bench.machine;
  std::unique_ptr<sim::SimRadio> radio;
  std::unique_ptr<Tap> tap;
  explicit BenchStation(const char* model) {
    machine.dos().set_wall_clock(1797768000);
    int code = find_radio_model(bench.station, model);
    radio = sim::make_sim_radio(machine, static_cast<uint16_t>(code));
    tap = std::make_unique<Tap>(*radio);
    machine.com(0).set_backend(tap.get());
    radio->attach(&machine.com(0));
  }
  ~BenchStation() { machine.com(0).set_backend(nullptr); }
  // The program with these commands until it ends; station time in ms.
  double run(const std::vector<std::string>& commands, bool confirm) {
    RunOptions options;
    options.confirm = confirm;
    uint64_t t0 = machine.now_us();
    try {
      program_main(bench.station, commands, options);
    } catch (const pc::ProgramExit&) {
    }
    return static_cast<double>(machine.now_us() - t0) / 1000.0;
  }
};

struct Spread {
  double median, worst;
};
Spread spread(std::vector<double> v) {
  if (v.empty()) return {0, 0};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// Whether the byte at `i` begins a frame that is not the status poll's
// request, in the family's framing.
bool begins_a_command(const std::vector<Tap::Byte>& s, size_t i, Family family) {
  auto at = [&](size_t k) { return k < s.size() ? s[k].value : 0; };
  switch (family) {
    case Family::civ: return at(i) == 0xFE && at(i + 1) == 0xFE && at(i + 4) != 0x03 && at(i + 4) != 0x04;
    case Family::kenwood: return at(i) == 'F' && (i == 0 || at(i - 1) == ';');
    case Family::yaesu: return i % 5 == 0 && at(i + 4) != 0x10;
    case Family::tentec: return at(i) != '\\';
  }
  return false;
}

constexpr int kPresses = 60;
constexpr uint64_t kSecond = 1000000;

// Up at random moments on the main screen; ESC at the end. Per press, from
// the press to the first byte of the frame it sends.
std::vector<double> key_to_wire(const char* model) {
  BenchStation st(model);
  Family family = radio_family(static_cast<uint16_t>(find_radio_model(st.bench.station, model)));
  std::mt19937 random(11);
  std::uniform_int_distribution<uint64_t> phase(0, kSecond);
  std::vector<std::pair<uint64_t, size_t>> presses;  // time, bytes sent then
  uint64_t t = 3 * kSecond;
  for (int i = 0; i <= kPresses; ++i) {
    t += 2 * kSecond + phase(random);
    bool last = i == kPresses;
    st.machine.schedule_at(t, [&st, &presses, last] {
      if (!last) presses.emplace_back(st.machine.now_us(), st.tap->sent.size());
      st.machine.keyboard().push(last ? pc::Keystroke{27, 0x01} : pc::Keystroke{0, 0x48});
    });
  }
  st.run({std::string("RADIO=") + model}, false);
  std::vector<double> waits;
  for (auto [at, from] : presses) {
    for (size_t i = from; i < st.tap->sent.size(); ++i) {
      if (st.tap->sent[i].at_us >= at && begins_a_command(st.tap->sent, i, family)) {
        waits.push_back(static_cast<double>(st.tap->sent[i].at_us - at) / 1000.0);
        break;
      }
    }
  }
  return waits;
}

// The radio's dial turned at random moments, to the frequency text showing
// it (watched every millisecond).
std::vector<double> knob_to_screen(const char* model) {
  BenchStation st(model);
  std::mt19937 random(13);
  std::uniform_int_distribution<uint64_t> phase(0, kSecond);
  std::vector<double> waits;
  uint64_t turned = 0;
  const char* expected = nullptr;
  std::function<void()> watch = [&] {
    if (expected != nullptr && std::string(st.bench.station.radio.freq_text) == expected) {
      waits.push_back(static_cast<double>(st.machine.now_us() - turned) / 1000.0);
      expected = nullptr;
    }
    st.machine.schedule_in(1000, watch);
  };
  st.machine.schedule_in(1000, watch);
  uint64_t t = 3 * kSecond;
  for (int i = 0; i <= kPresses; ++i) {
    t += 4 * kSecond + phase(random);
    bool last = i == kPresses;
    st.machine.schedule_at(t, [&, i, last] {
      if (last) {
        st.machine.keyboard().push(pc::Keystroke{27, 0x01});
        return;
      }
      bool odd = i % 2 != 0;
      st.radio->set_frequency_hz(odd ? 14250000 : 14251000);
      expected = odd ? "14.250.00" : "14.251.00";
      turned = st.machine.now_us();
    });
  }
  st.run({std::string("RADIO=") + model}, false);
  return waits;
}

// A client's gets and sets at random moments while the display runs: from
// its line to the whole answer.
void network(const char* model, std::vector<double>& gets, std::vector<double>& sets) {
  BenchStation st(model);
  control::SessionId id = -1;
  std::mt19937 random(17);
  std::uniform_int_distribution<uint64_t> phase(0, kSecond);
  uint64_t asked = 0;
  std::vector<double>* into = nullptr;
  std::function<void()> watch = [&] {
    if (into != nullptr && !control::output(st.bench.station, id).empty() && control::output(st.bench.station, id).back() == '\n') {
      into->push_back(static_cast<double>(st.machine.now_us() - asked) / 1000.0);
      control::sent(st.bench.station, id, control::output(st.bench.station, id).size());
      into = nullptr;
    }
    st.machine.schedule_in(100, watch);
  };
  st.machine.schedule_in(100, watch);
  uint64_t t = 3 * kSecond;
  for (int i = 0; i <= 2 * kPresses; ++i) {
    t += kSecond + phase(random);
    bool last = i == 2 * kPresses;
    st.machine.schedule_at(t, [&, i, last] {
      if (last) {
        st.machine.keyboard().push(pc::Keystroke{27, 0x01});
        return;
      }
      if (id < 0) id = control::open_session(st.bench.station);
      bool set = i % 2 != 0;
      into = set ? &sets : &gets;
      asked = st.machine.now_us();
      control::receive(st.bench.station, id, set ? (i % 4 == 1 ? "F 14251000\n" : "F 14250000\n") : "f\n");
    });
  }
  st.run({std::string("RADIO=") + model}, false);
}

// The floor of a batch run: every send's pause before it, its bytes at the
// line rate with the family's pause after each (CI-V: the block and the 16 ms
// after it), and the confirming answer's bytes.
double floor_ms(const char* model, const std::vector<std::string>& commands, bool confirm) {
  BenchStation st(model);
  st.run(commands, confirm);
  const FamilyTraits& family = family_traits(st.bench.station.settings.radio_code);
  const Pacing& p = family.pacing;
  double char_ms = 11.0 * family.baud_divisor / 115200.0 * 1000.0;
  if (family.serial_options >> 8 == 0x03) char_ms = 10.0 * family.baud_divisor / 115200.0 * 1000.0;
  // Sends: a gap of more than the family's pause between bytes starts one.
  double total = 0;
  const std::vector<Tap::Byte>& s = st.tap->sent;
  for (size_t i = 0; i < s.size(); ++i) {
    bool first =
        i == 0 || s[i].at_us - s[i - 1].at_us > static_cast<uint64_t>((char_ms + p.between_bytes_ms) * 1000 + 1000);
    if (first) total += p.pause_before_ms + p.after_block_ms;
    total += char_ms + p.between_bytes_ms;
  }
  // A CI-V MEMO that takes no channel into the VFO reads the radio's FB
  // itself; its check is then a frequency read, answered with the frequency.
  bool memo_reads =
      family.family == Family::civ && !current_model(st.bench.station)->memory_to_vfo &&
      std::any_of(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind("MEMO", 0) == 0; });
  if (memo_reads) total += std::max(0.0, 6 * char_ms - p.after_block_ms);
  if (confirm) {
    // The answer it waits for: CI-V FB (6 bytes), the status reply of the
    // others (the family's whole block).
    int answer = 0;
    switch (family.family) {
      case Family::civ: answer = memo_reads ? 5 + (current_model(st.bench.station)->four_byte_freq ? 4 : 5) + 1 : 6; break;
      case Family::kenwood: answer = 38; break;
      case Family::yaesu: answer = st.bench.station.settings.radio_code == 0x204 ? 10 : (st.bench.station.settings.radio_code == 0x203 ? 23 : 19); break;
      case Family::tentec: answer = 30; break;
    }
    // It comes during the pause after the request's last byte (CI-V: the
    // 16 ms after the frame); only what lasts longer adds to the floor.
    total += std::max(0.0, answer * char_ms - p.after_block_ms - p.between_bytes_ms);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const char* models[] = {"IC-271", "TS-440", "FT-747", "FT-757", "FT-990", "Paragon"};
  int only = argc > 1 ? std::atoi(argv[1]) : -1;
  std::printf("station time on the virtual clock, ms (median / worst)\n");
  std::printf("%-8s %15s %15s %15s %15s\n", "model", "key to wire", "knob to screen", "network get", "network set");
  for (int m = 0; m < 6; ++m) {
    if (only >= 0 && only != m) continue;
    Spread k = spread(key_to_wire(models[m]));
    Spread s = spread(knob_to_screen(models[m]));
    std::vector<double> gets, sets;
    network(models[m], gets, sets);
    Spread g = spread(gets), t = spread(sets);
    std::printf("%-8s %7.0f / %5.0f %7.0f / %5.0f %7.1f / %5.1f %7.0f / %5.0f\n", models[m], k.median, k.worst,
                s.median, s.worst, g.median, g.worst, t.median, t.worst);
  }
  std::printf("\nbatch runs, ms of station time: checked (floor) / --no-verify (floor)\n");
  const std::vector<std::vector<std::string>> runs = {{"FREQ=14.250.00"}, {"FREQ=14.250.00", "MODE=USB"}, {"MEMO=5"}};
  const char* names[] = {"FREQ", "FREQ+MODE", "MEMO"};
  for (int m = 0; m < 6; ++m) {
    if (only >= 0 && only != m) continue;
    std::printf("%-8s", models[m]);
    for (size_t r = 0; r < runs.size(); ++r) {
      std::vector<std::string> commands = {std::string("RADIO=") + models[m]};
      commands.insert(commands.end(), runs[r].begin(), runs[r].end());
      double checked = BenchStation(models[m]).run(commands, true);
      double unchecked = BenchStation(models[m]).run(commands, false);
      std::printf("  %s %4.0f (%4.0f) / %4.0f (%4.0f)", names[r], checked, floor_ms(models[m], commands, true),
                  unchecked, floor_ms(models[m], commands, false));
    }
    std::printf("\n");
  }
  return 0;
}
