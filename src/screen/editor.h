// The one-line field editor and its character filters.
#pragma once
#include <cstdint>

class Station;

using CharFilter = bool (*)(int16_t character);

bool is_alphanumeric(int16_t c);
bool is_letter(int16_t c);
bool is_digit(int16_t c);
bool is_digit_or_point(int16_t c);
bool is_digit_or_sign(int16_t c);
bool is_hex_digit(int16_t c);

// Lets the operator type at most `length` characters into `buffer` (room for
// length + 1), shown at row and column; returns the number typed (0: keep
// the old value). It waits for keys with the idle work of the screen it lies
// on (screen/keyboard.h).
int edit_field(Station& station, char* buffer, int length, CharFilter filter, int row, int column);

// Set while the station's setup menu is open: the editor then neither
// updates the status display nor echoes in Morse.
uint16_t& setup_active(Station& station);
