#include "radio/status_texts.h"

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

const char* text_for_code(const CodeText* table, int code, const char* otherwise) {
  for (const CodeText* e = table; e->text != nullptr; ++e) {
    if (e->code == code) return e->text;
  }
  return otherwise;
}
