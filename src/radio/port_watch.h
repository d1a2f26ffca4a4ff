// The radio's serial port while the main screen runs: a device that could
// not be opened, or that went away (a USB adapter pulled), is tried again
// once a second, and the status row says what is wrong meanwhile.
#pragma once

class Station;

// True when the port is open on a working device. Otherwise, at most once a
// second, closes and opens the port again; true if that brought it back.
bool radio_port_ready(Station& station);

// What the status row shows while the port is not working, e.g.
// "Radio port lost: ttyUSB0"; "" while it works.
const char* radio_port_notice(Station& station);

// While the port's device has gone away (a USB adapter pulled), the notice
// that says so, "Radio port lost: ttyUSB0"; otherwise nullptr.
const char* radio_port_lost(Station& station);
