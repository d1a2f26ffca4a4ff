// What the plain-line front end writes: lines on standard output, appended
// one after the other, for a screen reader or a braille display. Nothing
// moves the cursor or colours the text; a line holds printable ASCII only.
#pragma once
#include <cstdint>
#include <string>

class Station;

enum class LineVerbosity {
  terse,   // what the operator changed, and the errors
  normal,  // also the changes made on the radio and the alarms
  all,     // also the status every 0.6 s
};

// How much the front end says; set when it starts.
LineVerbosity line_verbosity(Station& station);
void set_line_verbosity(Station& station, LineVerbosity verbosity);

// Writes `text` and a line end. A control character (an ESC among them)
// is written in caret notation (^[) and a byte above 7Eh as '?': whatever
// the radio, a file or the operator's line held, no escape sequence is
// ever written.
void say(Station& station, const std::string& text);

// Every error line begins with this word.
inline constexpr char kErrorWord[] = "Error: ";

// The hooks through which the lower layers report to the operator.
// operator_reports.error: the error as a line of its own (kErrorWord, what
// went wrong and what is accepted: "Error: Unknown mode XYZ: AM FM CW LSB
// USB"), with one bell; the line that made it has failed.
void say_error(Station& station, const char* message);
// operator_reports.unknown_command: "Error: Unknown command FOO: see help".
void say_unknown_command(Station& station, const char* line);
// alarm_display.show: the event's line, unless terse.
void say_alarm(Station& station, const char* banner, const char* line);

// The lines said so far: a line of the operator's that left this count
// where it was has not been answered yet.
uint64_t lines_said(Station& station);
// Whether a line of the operator's has failed (an error said while it
// ran, not one of the schedule's macros) since the front end began: the
// exit status at the end.
bool a_line_failed(Station& station);

// For its scope, a line of the operator's runs.
class OperatorLine {
 public:
  explicit OperatorLine(Station& station);
  ~OperatorLine();
  OperatorLine(const OperatorLine&) = delete;
  OperatorLine& operator=(const OperatorLine&) = delete;

 private:
  Station& station_;
};

// Whether a line of the operator's runs now.
bool operator_line_running(Station& station);

// What the operator's line being run gave a command as its value (MODE=XYZ
// gives "XYZ"), so that its error names it; "" once it has run, and in
// macros.
void set_line_value(Station& station, const std::string& value);
const std::string& line_value(Station& station);
