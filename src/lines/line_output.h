// What the plain-line front end writes: lines on standard output, appended
// one after the other, for a screen reader or a braille display. Nothing
// moves the cursor or colours the text; a line holds printable ASCII only.
#pragma once
#include <string>

class Station;

enum class LineVerbosity {
  terse,   // what the operator changed, and the errors
  normal,  // also the changes made on the radio and the alarms
  all,     // also every status poll's result
};

// How much the front end says; set when it starts.
LineVerbosity line_verbosity(Station& station);
void set_line_verbosity(Station& station, LineVerbosity verbosity);

// Writes `text` and a line end. A control character (an ESC among them)
// is written in caret notation (^[) and a byte above 7Eh as '?': whatever
// the radio, a file or the operator's line held, no escape sequence is
// ever written.
void say(Station& station, const std::string& text);

// The hooks through which the lower layers report to the operator.
// operator_reports.error and .unknown_command: the line, with one bell.
void say_error(Station& station, const char* message);
// alarm_display.show: the event's line, unless terse.
void say_alarm(Station& station, const char* banner, const char* line);
