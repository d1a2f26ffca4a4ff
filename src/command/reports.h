// How the command language reports: errors and unknown commands, to the
// operator or on standard output, and the message lines of a batch run.
#pragma once
#include <cstdint>
#include <string>

#include "state/hook.h"

// Shows `text` on the message bar (screen/message_bar.h) with one bell,
// waits `ms` milliseconds and blanks the bar.
void flash_message(const char* text, int ms);

// Reports an error to the operator (interactive flag 1, or the plain-line
// front end running) through operator_reports, or on standard output,
// ending the program with status 1 (interactive flag 0).
void report_error(const char* message);

// Writes a message line (its line end added) on standard output, with one
// bell. While the main screen is open, standard output reaches the terminal
// only once the display has given it back: the line shows on the message
// bar as well, as an error does, so that the operator sees it now. The
// lines of a batch run handed over (`handed_over_run`) go to the program
// that handed it over, and show only there.
void print_line(const std::string& line);

// 1 while a batch run that another Tovril handed over runs here.
extern uint16_t handed_over_run;

// How interactive operation shows its operator an error: the one path of
// report_error and of the unknown-command report, set at start-up for the
// front end that runs. The main screen shows them as the two functions
// below do; the plain-line front end writes each as a line of its own.
struct OperatorReports {
  Hook<void(const char* message)> error{"operator_reports.error"};
  // "ERROR! Unknown command: TEXT"
  Hook<void(const char* line)> unknown_command{"operator_reports.unknown_command"};
};
extern OperatorReports operator_reports;

// The main screen's reports: the message on the message bar for 500 ms
// with one bell; the line centred on row 20 for 3 s with one bell.
void flash_error(const char* message);
void show_unknown_command(const char* line);

// What an error of a batch run does after its message: at start-up, end
// the program with status 1. While a handed-over batch runs, it marks that
// run failed instead and report_error returns: the commands of a batch run
// that another Tovril took over end that run, not the Tovril running them.
extern Hook<void()> batch_error_hook;

// How many unknown commands went to standard output (interactive flag 0):
// a batch run that skipped one ends with status 1.
extern uint16_t unknown_commands_printed;

// "ERROR! Unknown command: TEXT" for a command no keyword begins: shown to
// the operator, or printed and counted in unknown_commands_printed.
void report_unknown_command(const char* text);
