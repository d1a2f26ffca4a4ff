// Macro files: NAME.TVX in the current directory, one command of the
// command language per line, run in file order.
#pragma once
#include <string>
#include <vector>

class Station;

// Runs the file's lines through the command interpreter; a file that cannot
// be opened runs nothing. A failing command is reported to the operator and
// stops the run; the program goes on.
void run_macro_file(Station& station, const char* file_name);

// The channel column after a macro run: `name` (padding blanks allowed),
// held over the frequency change the macro itself causes; blank after a
// macro whose last command selected a radio.
void show_macro_name(Station& station, const char* name);

// The operator's run of the macro `name` as the macro list gives it (F6 on
// the main screen, `run` in the plain lines; padding blanks allowed): the
// Morse feedback sends `name` as it stands, NAME.TVX runs, and the channel
// column shows the name as above, unless the macro ran a program (EXEC),
// which leaves it as it stood.
void run_listed_macro(Station& station, const char* name);

// The macro files of the current directory by name, as DOS lists them:
// short names only (1 to 8 characters before the point, no blank), in
// capitals, without the extension, in the order of their names padded to
// 8 characters.
std::vector<std::string> macro_names(Station& station);
