// How the command language reports: errors and unknown commands, to the
// operator or on standard output, and the message lines of a batch run.
#pragma once
#include <string>

#include "screen/message_bar.h"
#include "state/hook.h"

class Station;

// Shows `text` on the message bar (screen/message_bar.h), on the whole bar
// or the part of it given, with one bell, waits `ms` milliseconds and
// blanks that part.
void flash_message(Station& station, const char* text, int ms, BarPart part = BarPart::whole);

// How long a message that ends a macro's run stays on the bar: an error
// that stops it, or the operator's ESC. It is the last the operator hears
// of the run, and a longer one to read than a typing error of a dialog.
constexpr int kMacroMessageMs = 3000;

// Reports an error: to the operator, through operator_reports, when the
// audience (state/audience.h) has one who reads it; else on standard
// output. The run it belongs to ends: a batch run's error ends the program
// with status 1, a macro's or a handed-over run's only that run.
void report_error(Station& station, const char* message);

// Writes a message line (its line end added) on standard output, with one
// bell. The lines of a handed-over run go to the program that handed it
// over.
void print_line(Station& station, const std::string& line);

// How interactive operation shows its operator an error: the one path of
// report_error and of the unknown-command report, set at start-up for the
// front end that runs. The main screen shows them as the two functions
// below do; the plain-line front end writes each as a line of its own.
inline constexpr char kUnknownCommandPrefix[] = "ERROR! Unknown command: ";

struct OperatorReports {
  Hook<void(Station& station, const char* message)> error{"operator_reports.error"};
  // kUnknownCommandPrefix, then the command's text
  Hook<void(Station& station, const char* line)> unknown_command{"operator_reports.unknown_command"};
};
extern OperatorReports operator_reports;

// The main screen's reports: the message on the message bar for 500 ms
// (kMacroMessageMs for the error that stops a macro) with one bell; the
// line centred on row 20 for 3 s with one bell.
void flash_error(Station& station, const char* message);
void show_unknown_command(Station& station, const char* line);

// "ERROR! Unknown command: TEXT" for a command no keyword begins: shown to
// the operator, or printed, its run then ending with status 1.
void report_unknown_command(Station& station, const char* text);
