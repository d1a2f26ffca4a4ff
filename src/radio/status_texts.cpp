/*
 * Fills the display texts of radio_state from two sources. A decoded reply arrives as a
 * StatusTexts and is copied in; after a command, the texts are rebuilt from the operating words,
 * provided the last send reached the radio. Both paths write the same fields, so the later one is
 * what shows.
 */
#include "radio/status_texts.h"

#include <cstdio>
#include <cstring>

#include "radio/modes.h"
#include "radio/radio.h"

StatusTexts blank_status_texts() {
  StatusTexts t{};
  set_text(t.freq, "         ");
  set_text(t.mode, "    ");
  set_text(t.channel, "        ");
  return t;
}

void show_status_texts(const StatusTexts& texts) {
  set_text(radio_state.freq_text, texts.freq);
  set_text(radio_state.mode_text, texts.mode);
  set_text(radio_state.channel_text, texts.channel);
  if (texts.vfo_letter != 0) radio_state.vfo_letter = texts.vfo_letter;
}

void show_frequency_sent() {
  if (!last_send_reached_radio()) return;
  // The words' nibbles are the digits; from 100 MHz on the Hz field shows
  // its hundreds only.
  char text[16];
  // Both forms fill nine characters: words 0x14, 0x250, 0x00 give "14.250.00", while 0x145, 0x500,
  // 0x25 give "145.500.2".
  if (radio_state.freq_mhz < 0x100) {
    std::snprintf(text, sizeof text, "%2x.%03x.%02x", radio_state.freq_mhz, radio_state.freq_khz & 0xFFFu,
                  radio_state.freq_hz & 0xFFu);
  } else {
    std::snprintf(text, sizeof text, "%3x.%03x.%x", radio_state.freq_mhz & 0xFFFu, radio_state.freq_khz & 0xFFFu,
                  (radio_state.freq_hz >> 4) & 0xFu);
  }
  set_text(radio_state.freq_text, text);
}

void show_mode_sent() {
  if (!last_send_reached_radio()) return;
  char text[sizeof radio_state.mode_text];
  std::snprintf(text, sizeof text, "%-4s", mode_table[radio_state.mode_index % kModeCount].name);
  set_text(radio_state.mode_text, text);
}

const char* text_for_code(const CodeText* table, int code, const char* otherwise) {
  for (const CodeText* e = table; e->text != nullptr; ++e) {
    if (e->code == code) return e->text;
  }
  return otherwise;
}

bool channel_shows_vfo() {
  const char* text = radio_state.channel_text;
  size_t n = strnlen(text, sizeof radio_state.channel_text);
  // Adding to i rather than subtracting from n keeps the unsigned bound from wrapping when the
  // text is under three characters.
  for (size_t i = 0; i + 3 <= n; ++i) {
    if (std::memcmp(text + i, "VFO", 3) == 0) return true;
  }
  return false;
}

void follow_frequency_text(const char* text, ShownFrequency& last) {
  if (std::strncmp(text, last, sizeof last - 1) != 0) {
    std::strncpy(last, text, sizeof last - 1);
    if (radio_state.channel_hold == 0 && !channel_shows_vfo()) set_text(radio_state.channel_text, "        ");
  }
  // Cleared even when the frequency is unchanged, so a hold cannot outlive this showing.
  radio_state.channel_hold = 0;
}
