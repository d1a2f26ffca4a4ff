#include "radio/radio.h"

// Placeholder until the radio layer lands.
int send_to_radio(const uint8_t*, int) { return 0; }
int gather_reply(uint8_t*, int) { return 0; }
