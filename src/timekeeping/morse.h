// The Morse sender.
#pragma once

// Sends `text` in Morse at `speed` words per minute; returns when done.
void send_morse(const char* text, int speed);
