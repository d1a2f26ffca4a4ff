/*
 * Hands the command line to host::run, whose result is the exit status.
 */
#include "host/app.h"

int main(int argc, char** argv) { return host::run(argc, argv); }
