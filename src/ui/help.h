// The help screens of F1.
#pragma once

void show_help();
