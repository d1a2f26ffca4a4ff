// The wording of the plain lines' errors: what went wrong, with the value
// that was refused, then what is accepted, in one short line. The command
// layer's messages are the main screen's (its message bar has no room for
// more); here each is said whole.
#pragma once
#include <string>

class Station;

// The line for the command layer's `message` (kUnknownMode, kInvalidChannel
// ...), naming the value the operator's line gave (line_value); a message
// without its own wording is said as it is.
std::string error_words(Station& station, const char* message);
// "Unknown command FOO: see help".
std::string unknown_command_words(const char* text);
// The modes a MODE command takes, as the mode table names them: "AM FM CW
// LSB USB".
std::string mode_names();
