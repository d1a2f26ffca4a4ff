// What a radio sends back: each family's reply decoders on the input, and a
// scripted radio of any model that answers every request with the input
// while the status poll runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/audience.h"
#include "fuzz/harness.h"
#include "pc/uart.h"
#include "radio/civ_frames.h"
#include "radio/display_form.h"
#include "radio/kenwood_frames.h"
#include "radio/radio.h"
#include "radio/tentec_frames.h"
#include "radio/yaesu_frames.h"
#include "serial/serial.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "ui/main_screen.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace {

// Answers the first byte of each request, after a few milliseconds, with
// the scripted reply at the line's pace.
class ScriptedRadio final : public pc::SerialBackend {
 public:
  explicit ScriptedRadio(std::vector<uint8_t> reply) : reply_(std::move(reply)) {}
  void transmit(uint8_t) override {
    pc::Machine& m = pc::machine();
    // A byte sent before the last reply byte is due starts nothing, so a request gets one reply as
    // long as its bytes all fall within that time; a byte sent later starts another. With an empty
    // reply the radio stays silent.
    if (m.now_us() < busy_until_ || reply_.empty()) return;
    uint64_t t = m.now_us() + 5000;
    for (uint8_t b : reply_) {
      // The time moves on before each byte is scheduled: at 2 ms a character, three bytes arrive
      // 7, 9 and 11 ms after the request byte, and busy_until_ becomes the 11.
      t += format_.char_time_us();
      m.schedule_at(t, [this, b] {
        if (receiver() != nullptr) receiver()->receive(b);
      });
    }
    busy_until_ = t;
  }
  void set_format(const pc::LineFormat& f) override { format_ = f; }
  void set_lines(bool, bool) override {}

 private:
  std::vector<uint8_t> reply_;
  pc::LineFormat format_{};
  uint64_t busy_until_ = 0;
};

// Each decoder gets the same bytes, whichever family they would suit. The CI-V readers take no
// length, so their buffer starts zeroed and the copy stops at kMaxFrame; a short reply reads as
// followed by zeros.
void decode_everywhere(const uint8_t* reply, int length) {
  civ::ReplyBuffer buffer{};
  for (int i = 0; i < length && i < civ::kMaxFrame; ++i) buffer[i] = reply[i];
  const Reading readings[] = {
      kenwood::decode_status(reply, length), tentec::decode_status(reply, length),
      yaesu::decode_ft747(reply, length),    yaesu::decode_ft757(reply, length),
      yaesu::decode_ft990(reply, length),    civ::frequency_reading(buffer, false),
      civ::frequency_reading(buffer, true),  civ::mode_reading(buffer),
  };
  for (const Reading& r : readings) display_form(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One byte is enough: it picks the model and leaves an empty reply, so the decoders see length
  // 0. The upper bound keeps a reply to 255 bytes.
  if (size < 1 || size > 256) return 0;
  const RadioModel& model = radio_models[data[0] % kRadioModelCount];
  std::vector<uint8_t> reply(data + 1, data + size);
  decode_everywhere(reply.data(), static_cast<int>(reply.size()));

  fuzz::Session session(60ULL * 1000000ULL);
  ScriptedRadio radio(reply);
  session.machine().com(0).set_backend(&radio);
  session.run([&] {
    Station& station = session.station();
    find_radio_model(station, model.name);
    station.settings.radio_code = model.code;
    station.settings.baud_divisor = model.baud_divisor;
    station.settings.serial_options = model.serial_options;
    station.radio.port =
        serial_open(station, station.settings.port_address, station.settings.port_irq, station.settings.baud_divisor,
                    station.settings.serial_options, 2048);
    AudienceScope main_screen(station, Audience::main_screen);
    for (int i = 0; i < 2; ++i) {
      poll_radio_status(station);
      update_status(station);
      session.machine().wait_us(4000000);  // the FT-990's next polling second
    }
    serial_close(station, station.radio.port);
    station.radio.port = nullptr;
  });
  // The radio is declared after the session and so is destroyed before it; the port has to drop
  // its pointer first.
  session.machine().com(0).set_backend(nullptr);
  return 0;
}
