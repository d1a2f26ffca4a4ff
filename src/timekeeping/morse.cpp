#include "timekeeping/morse.h"

// The Morse sender has not been built yet: nothing sounds.
void send_morse(const char*, int) {}
