// The end of a batch run, wherever it runs: on its own, or handed over to
// the Tovril that holds the port.
#pragma once

class Station;

// Reads the radio back once (confirm_radio): a radio that does not answer
// is the error "No reply from radio", one that refused the last command
// "Radio refused command".
void confirm_batch_run(Station& station);

// After a batch run's last command: prints the radio's status when asked
// (report_radio_status, --status), else confirms the radio unless told not
// to (--no-verify). `name_device` (-v): the status comes after a line
// naming the port and the device the host bound it to.
void end_batch_run(Station& station, bool report_status, bool confirm, bool name_device = false);
