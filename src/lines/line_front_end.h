// The plain-line front end: interactive operation for an operator who
// reads the program through a screen reader or a braille display. It runs
// beside the main screen on the same state and the same commands: the
// radio, its poll, the alarms, the schedule, the macros and the settings
// are the program's own; only what is shown, and how keys come, differ.
//
// Each line of standard input (edited by the host's line terminal) is a
// command of the command language, or one of the words of kWords (help
// lists them), and gets one line back at once: what it changed, what it
// asked, or what did not happen. A line made only of the escape sequences
// that the Up, Down, PgUp and PgDn keys send (ESC [ A, ESC O A, ESC [ 5 ~
// ...) steps as those keys do on the main screen, once per sequence.
#pragma once

#include <string>
#include <vector>

#include "lines/line_output.h"

class Station;

// Says the model and the port, then runs: the idle work of the main loop
// (alarms, one status poll, the status lines) and `after_pass` between the
// operator's lines. Ends the program on "quit" or at the end of the input,
// with status 1 when a line failed.
[[noreturn]] void run_line_front_end(Station& station, LineVerbosity verbosity, void (*after_pass)(Station& station));

// The status poll of the plain lines (screen_hooks.poll_radio_status).
// While it runs, a line that only reads (status, Enter alone, time, macros,
// help) is answered from the reading as soon as it comes, even while an
// exchange waits on the radio's line; any other line waits for the poll to
// give way between two exchanges, and a line that reads waits behind it.
void poll_radio_for_lines(Station& station);

// Runs one line of the operator's, as the front end does with each line
// it reads.
void run_operator_line(Station& station, const std::string& line);

// What a line can begin with, for the completion: the words ("status",
// "run ") and the settings' phrases ("morse speed "), the command
// language's keywords apart.
std::vector<std::string> line_words();
