// Macro files: command lists in NAME.TVX files.
#pragma once

// F6: the macro picker.
void pick_macro();
