// The transmitter keyed on a modem control line of the radio's own serial
// port (--ptt=rts|dtr), as the many interfaces that key with RTS or DTR
// want it. A client of the control port keys it; it is unkeyed when that
// client goes, after the transmit time-out, and when the port closes (at
// every end of the program).
#pragma once
#include <cstdint>

class Station;

// How long the transmitter stays keyed at most (--ptt-timeout), from the
// next keying on.
constexpr uint64_t kDefaultTransmitTimeoutUs = 180'000'000;
void set_transmit_timeout(Station& station, uint64_t timeout_us);

// Whether a PTT line is named.
bool ptt_line_named(Station& station);
// Keys or unkeys the transmitter for `owner` (a control-port session).
void set_transmit(Station& station, bool on, int owner);
// Whether the PTT line is on now.
bool transmitting(Station& station);
// The owner is gone: the transmitter it keyed is unkeyed.
void release_transmit(Station& station, int owner);
