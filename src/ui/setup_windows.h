// The five setup windows. Each opens over the setup screen, changes the
// settings record at once (the radio model and the serial port through
// commands), sets the settings changed flag when it changed something, and
// blanks its own rectangle when it closes.
#pragma once
#include <cstdint>

class Station;

void callsign_window(Station& station);
void radio_model_window(Station& station);
void serial_port_window(Station& station);
void time_alarms_window(Station& station);
void colours_window(Station& station);

namespace setup {

// Writes `text` at row and column in `attribute`, cut to `width` cells so a
// value read from a file cannot run over the window's frame.
void put_clipped(Station& station, int row, int column, int attribute, const char* text, int width);

// ON for a flag that is not 0.
const char* on_off(uint16_t flag);

}  // namespace setup
