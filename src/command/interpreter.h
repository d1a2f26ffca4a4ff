// The command language: KEYWORD=VALUE texts through which every change to
// the radio or to the settings passes.
#pragma once
#include <string>
#include <vector>

#include "command/reports.h"

class Station;

// Executes one command. The text is upper-cased in place.
void execute_command(Station& station, char* text);
// The same for a text the caller does not need back (a copy is upper-cased).
inline void execute_command(Station& station, std::string text) { execute_command(station, text.data()); }
inline void execute_command(Station& station, const char* text) { execute_command(station, std::string(text)); }

// The keywords a command begins with, in the interpreter's order ("PORT",
// "VFO=A"): each is followed by "=VALUE" unless it holds its "=".
std::vector<const char*> command_keywords();

// True for the six radio commands (FREQ, MODE, MEMO, VFO=A, VFO=B, SCAN),
// letter case aside: a command line holding one is a batch run.
bool is_radio_command(const char* text);

// The model a RADIO command names (its text after '=', upper-cased); "" for
// any other command.
std::string radio_named_by(const std::string& command);

// Colour number 0-15 for a colour name (a name beginning with none is 0).
int find_color_name(const char* name);
// Selects a COM port by name: copies its table entry into the settings.
bool find_port_name(Station& station, const char* argument);

extern const char* const color_names[16];
// The serial ports by name; entry i belongs to entry i of the settings'
// COM address and interrupt line tables.
extern const char* const port_names[4];

// Closes the open serial port, if any, and opens it again with the current
// settings; "Can't open com_port" when that fails.
void reopen_serial_port(Station& station);
