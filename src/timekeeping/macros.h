// Macro files: NAME.TVX in the current directory, one command of the
// command language per line, run in file order.
#pragma once

// Runs the file's lines through the command interpreter; a file that cannot
// be opened runs nothing. A failing command is reported and the run goes on.
void run_macro_file(const char* file_name);
