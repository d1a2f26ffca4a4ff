// Macro files: NAME.TVX in the current directory, one command of the
// command language per line, run in file order.
#pragma once
#include <string>
#include <vector>

// Runs the file's lines through the command interpreter; a file that cannot
// be opened runs nothing. A failing command is reported and the run goes on.
void run_macro_file(const char* file_name);

// The macro files of the current directory by name, as DOS lists them:
// short names only (1 to 8 characters before the point, no blank), in
// capitals, without the extension, in the order of their names padded to
// 8 characters.
std::vector<std::string> macro_names();
