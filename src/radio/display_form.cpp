/*
 * Formats a Reading as the texts of the display. display_form calls one formatter for each text
 * and returns them together. The frequency is built from the radio's own digit characters, not
 * from the hertz, so a non-decimal character shows as it came; mode names and the channel names
 * other than memory come from tables.
 */
#include "radio/display_form.h"

namespace {

struct ModeName {
  ReportedMode mode;
  const char* wide;
  const char* narrow;  // with the narrow filter; nullptr: the mode has none
};

// clang-format off
const ModeName kModeNames[] = {
    {ReportedMode::am, "AM  ", "AMN "},     {ReportedMode::fm, "FM  ", "FMN "},
    {ReportedMode::cw, "CW  ", "CWN "},     {ReportedMode::lsb, "LSB ", "LSBN"},
    {ReportedMode::usb, "USB ", "USBN"},    {ReportedMode::rtty, "RTTY", nullptr},
    {ReportedMode::packet, "PKT ", nullptr}, {ReportedMode::tune, "TUNE", nullptr},
    {ReportedMode::ssb, "SSB ", nullptr},   {ReportedMode::fsk, "FSK ", nullptr},
};
// clang-format on

struct ChannelName {
  Channel::Kind kind;
  const char* text;
};

const ChannelName kChannelNames[] = {
    {Channel::Kind::vfo_a, " VFO-A  "},
    {Channel::Kind::vfo_b, " VFO-B  "},
    {Channel::Kind::com, " COM    "},
    {Channel::Kind::vfo, " VFO    "},
};

}  // namespace

void frequency_text(const FrequencyDigits& d, char (&text)[sizeof(RadioState::freq_text)]) {
  if (!d.said) {
    set_text(text, "         ");
    return;
  }
  const FrequencyLayout& layout = d.layout;
  // The 100 MHz digit decides the width, and in some layouts the 1 GHz digit does too. Both forms
  // take nine characters: 14250000 Hz gives "14.250.00", 145500000 Hz gives "145.500.0".
  const bool three = d.at(8) != '0' || (layout.gigahertz_widens && d.at(9) != '0');
  const int top = three ? 8 : 7;
  int n = 0;
  for (int p = top; p >= 6; --p) text[n++] = d.at(p);
  // Leading zeros of the MHz are blanks, the units of MHz always a digit.
  if (!layout.zero_below_10mhz) {
    // Stops before the units of MHz: 7100000 Hz gives " 7.100.00".
    for (int i = 0; i < top - 6 && text[i] == '0'; ++i) text[i] = ' ';
  }
  text[n++] = '.';
  for (int p = 5; p >= 3; --p) text[n++] = d.at(p);
  text[n++] = '.';
  if (three) {
    // With tens_for_hundreds, 145500050 Hz gives "145.500.5": its hundreds are 0, so the tens take
    // their place.
    text[n++] = layout.tens_for_hundreds && d.at(2) == '0' ? d.at(1) : d.at(2);
  } else {
    text[n++] = d.at(2);
    text[n++] = d.at(1);
  }
  // A character the radio sent in a digit's place may be a NUL, which ends
  // the text there.
  text[n] = '\0';
}

const char* mode_text(ReportedMode mode, bool narrow) {
  for (const ModeName& m : kModeNames) {
    // A narrow reading of a mode without a narrow name shows the wide one.
    if (m.mode == mode) return narrow && m.narrow != nullptr ? m.narrow : m.wide;
  }
  return "    ";
}

void channel_text(const Channel& channel, const ChannelDigits& digits, char (&text)[sizeof(RadioState::channel_text)]) {
  if (channel.kind == Channel::Kind::memory) {
    int n = 0;
    // The Kenwood scan command searches RadioState::channel_text for MEMO, so the word matters
    // beyond the display.
    for (const char* p = "MEMO "; *p != '\0'; ++p) text[n++] = *p;
    for (int i = 0; i < digits.count && i < 3; ++i) text[n++] = digits.digit[i];
    while (n < 7) text[n++] = ' ';
    // Added after the padding to two digit places: channel 5 gives "MEMO 5  ", and 123 gives "MEMO
    // 123 ", nine characters.
    if (digits.blank_after) text[n++] = ' ';
    text[n] = '\0';
    return;
  }
  for (const ChannelName& c : kChannelNames) {
    if (c.kind == channel.kind) {
      set_text(text, c.text);
      return;
    }
  }
  // A kind without a row in kChannelNames shows blanks.
  set_text(text, "        ");
}

StatusTexts display_form(const Reading& r) {
  StatusTexts t{};
  frequency_text(r.frequency_digits, t.freq);
  set_text(t.mode, mode_text(r.mode, r.narrow));
  channel_text(r.channel, r.channel_digits, t.channel);
  return t;
}
