// F6: the macro picker, a list of the macro files of the current directory.
#pragma once

class Station;

// Lists NAME.TVX files by name, runs the one chosen with Enter and shows its
// name in the channel column; one bell and no window when there is none.
void pick_macro(Station& station);
