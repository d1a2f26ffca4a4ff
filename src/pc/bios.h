// Thin BIOS and DOS entry points for the application, on its machine.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// Video services.
inline uint8_t bios_get_video_mode(Machine& m) { return m.video().mode(); }                            // INT 10h/0Fh
inline void bios_set_cursor(Machine& m, uint8_t row, uint8_t col) { m.video().set_cursor(row, col); }  // 02h
inline uint8_t bios_cursor_row(Machine& m) { return m.video().cursor_row(); }                          // 03h
inline uint8_t bios_cursor_column(Machine& m) { return m.video().cursor_column(); }
inline void bios_teletype_bell(Machine& m) { m.bell(); }  // 0Eh, 07h

// Keyboard services. key_available is INT 16h/01h; it never spins the host.
bool bios_key_available(Machine& m);
Keystroke bios_read_key(Machine& m);  // INT 16h/00h: waits for a key
// INT 16h/01h: the key waiting, left in the buffer (precondition:
// bios_key_available()).
inline Keystroke bios_peek_key(Machine& m) { return m.keyboard().front(); }

// Standard input a line at a time (LineInput). line_available never spins
// the host either: with no line there it yields as key_available does.
bool dos_line_available(Machine& m);

}  // namespace pc
