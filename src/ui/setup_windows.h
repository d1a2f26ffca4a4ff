// The five setup windows. Each opens over the setup screen, changes the
// settings record at once (the radio model and the serial port through
// commands), sets the settings changed flag when it changed something, and
// blanks its own rectangle when it closes.
#pragma once
#include <cstdint>

void callsign_window();
void radio_model_window();
void serial_port_window();
void time_alarms_window();
void colours_window();

namespace setup {

// Writes `text` at row and column in `attribute`, cut to `width` cells so a
// value read from a file cannot run over the window's frame.
void put_clipped(int row, int column, int attribute, const char* text, int width);

// ON for a flag that is not 0.
const char* on_off(uint16_t flag);

}  // namespace setup
