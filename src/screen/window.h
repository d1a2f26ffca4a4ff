// Frames and the window conventions shared by every dialog.
#pragma once

// Frame styles: 0 blank, 1 single line, 2 double line. Shadow: 0 none, 1 a
// band of blanks in 70h, 2 the same band by recolouring.
void draw_frame(int top, int left, int bottom, int right, int attribute, int style, int shadow);
// Compares a with b over the length of a, as unsigned bytes.
int compare_names(const char* a, const char* b);
// Blanks a window's rectangle, frame included, in the text colour.
void close_window(int top, int left, int bottom, int right);
