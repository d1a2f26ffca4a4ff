// Interactive operation: the main screen's endless loop.
#pragma once

// Never returns: the program ends inside it.
[[noreturn]] void run_main_loop();
