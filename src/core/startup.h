// Start-up, command-line operation and shut-down.
#pragma once
#include <string>
#include <vector>

// Sets the hooks through which the lower layers reach the higher ones.
void install_program_hooks();

void start_up();
void shut_down();
// Ctrl-Break and Ctrl-C: returns at once.
void ignore_break();

// The program: start-up, each command in order, then the main screen while
// the interactive flag is still 1, else the end. Returns the exit status.
int program_main(const std::vector<std::string>& commands);
