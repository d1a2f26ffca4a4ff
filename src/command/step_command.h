// The command texts of the step keys, built from what the radio last
// reported, without touching the radio or the screen.
#pragma once
#include <cstddef>
#include <cstdint>

// Room for the longest command either builder writes.
constexpr size_t kStepCommandSize = 40;

// The FREQ command one step up or down from `frequency_text` (three
// decimal numbers separated by points): below 100 MHz a step of `amount`
// x 100 Hz, from 100 MHz on `amount` x 1 kHz. Returns false, writing
// nothing, when the text holds no three numbers that form a frequency
// (none negative, kHz 0 to 999, the last field 0 to 99) or the step would
// leave 0.000.10 to 999.999.9.
bool frequency_step_command(const char* frequency_text, bool up, int amount, char (&command)[kStepCommandSize]);

// The MEMO command one channel up or down from `memory_channel` (decimal
// digits held as nibbles), kept within 0 to 99.
void memory_step_command(uint16_t memory_channel, bool up, char (&command)[kStepCommandSize]);
