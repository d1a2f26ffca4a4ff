// The shared radio layer: the one send operation with each family's pacing
// (and the CI-V echo check), reply gathering, and the status poll.
#pragma once
#include <cstdint>

// Sends `length` bytes to the radio in the selected family's manner. 0, or
// -1 when a CI-V echo did not come, -2 when it kept differing (the frame
// was abandoned after three tries). With no serial port
// open nothing is sent.
int send_to_radio(const uint8_t* bytes, int length);

// Reads up to `max` reply bytes after the caller's fixed wait, stopping at
// the first byte that does not come. Returns how many were read.
int gather_reply(uint8_t* buffer, int max);

// Asks the radio for frequency, mode and (where the family can tell) VFO or
// memory channel, leaving the display texts in radio_state.
void poll_radio_status();
