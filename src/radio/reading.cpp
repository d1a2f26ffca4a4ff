/*
 * Keeps the station's Reading and its display texts in step: values from a poll or a command are
 * stored in the Reading first, and the text is then made from what is stored. `fresh` tells the
 * sources apart, since a sent frequency or mode clears it and a poll's reading sets it again once
 * the frequency digits are said.
 */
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

}  // namespace

void take_reading(Station& station, const Reading& read, unsigned parts) {
  Reading& r = station.radio.reading;
  // `parts` is a bit mask: 3 takes frequency and mode and leaves channel and scan alone.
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
  if (parts & kScanPart) r.scanning = read.scanning;
  r.read_us = station.machine().now_us();
  // Judged by the stored digits, not those in `read`: after a reading of the mode alone, the
  // frequency already held decides.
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
  // The cast relies on both enums giving a mode the same number.
  r.mode = static_cast<ReportedMode>(mode);
  r.narrow = false;
  r.fresh = false;
  show_mode(station, r);
}

void show_channel(Station& station, const Channel& channel) {
  Reading& r = station.radio.reading;
  r.channel = channel;
  // A channel a command selected shows with a blank after it.
  r.channel_digits =
      channel.kind == Channel::Kind::memory ? decimal_channel_digits(channel.memory, true) : ChannelDigits{};
  channel_text(r.channel, r.channel_digits, station.radio.channel_text);
}

void blank_channel(Station& station) {
  Reading& r = station.radio.reading;
  if (r.channel.kind == Channel::Kind::memory || r.channel.kind == Channel::Kind::com) {
    r.channel = Channel{};
    r.channel_digits = ChannelDigits{};
  }
  // Written directly, not through channel_text, because a VFO still held in the Reading is not to
  // show here.
  set_text(station.radio.channel_text, "        ");
}
