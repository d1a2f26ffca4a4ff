#include "radio/reading.h"

#include "pc/machine.h"
#include "radio/decoding.h"
#include "radio/display_form.h"
#include "radio/radio.h"
#include "state/radio_state.h"
#include "state/station.h"

namespace {

struct ReadingsTaken {
  uint32_t count = 0;
};

// What the commands send shows as the language writes it: a leading blank
// below 10 MHz, the hundreds of hertz from 100 MHz on.
constexpr FrequencyLayout kSentLayout{};

void show_frequency(Station& station, const Reading& r) { frequency_text(r.frequency_digits, station.radio.freq_text); }

void show_mode(Station& station, const Reading& r) { set_text(station.radio.mode_text, mode_text(r.mode, r.narrow)); }

// Digit words hold decimal digits as nibbles (0x250 is 250).
uint32_t nibbles_value(uint16_t nibbles) {
  uint32_t value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((nibbles >> shift) & 0xFu);
  return value;
}

}  // namespace

void take_reading(Station& station, const Reading& read, unsigned parts) {
  Reading& r = station.radio.reading;
  if (parts & kFrequencyPart) {
    r.frequency = read.frequency;
    r.frequency_digits = read.frequency_digits;
    show_frequency(station, r);
  }
  if (parts & kModePart) {
    r.mode = read.mode;
    r.narrow = read.narrow;
    show_mode(station, r);
  }
  if (parts & kChannelPart) {
    r.channel = read.channel;
    r.channel_digits = read.channel_digits;
    channel_text(r.channel, r.channel_digits, station.radio.channel_text);
  }
  r.read_us = station.machine().now_us();
  r.fresh = r.frequency_digits.said;
  ++station.part<ReadingsTaken>().count;
}

uint32_t readings_taken(Station& station) { return station.part<ReadingsTaken>().count; }

void show_sent(Station& station, Frequency frequency) {
  if (!last_send_reached_radio(station)) return;
  Reading& r = station.radio.reading;
  put_frequency(r, digits_of(frequency.hz(), kSentLayout));
  r.fresh = false;
  show_frequency(station, r);
}

void show_sent(Station& station, Mode mode) {
  if (!last_send_reached_radio(station)) return;
  Reading& r = station.radio.reading;
  r.mode = static_cast<ReportedMode>(mode);
  r.narrow = false;
  r.fresh = false;
  show_mode(station, r);
}

void show_frequency_sent(Station& station) {
  show_sent(station,
            Frequency(nibbles_value(station.radio.freq_mhz) * 1000000 + nibbles_value(station.radio.freq_khz) * 1000 +
                      nibbles_value(station.radio.freq_hz) * 10));
}

void show_mode_sent(Station& station) { show_sent(station, static_cast<Mode>(station.radio.mode_index % kModeCount)); }
