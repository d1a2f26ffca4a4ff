// Reading the radio back at the end of a batch run (the host's --status),
// wherever the run runs: on its own, or handed over to the Tovril that holds
// the port.
#pragma once

class Station;

// Polls the radio and prints its frequency, mode and VFO or channel texts
// on one line of standard output, as the status row shows them. A radio
// that gives no frequency is the error "No reply from radio".
void report_radio_status(Station& station);
