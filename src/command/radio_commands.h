// The radio commands as values: what FREQ, MODE, MEMO, VFO=A, VFO=B and SCAN
// run once their text is parsed, for every front end that has the value
// already (the dialogs, the step keys, the plain lines' words, the network
// port), and the parsers that turn the command language's text into those
// values, once.
#pragma once
#include <cstdint>

#include "state/values.h"

class Station;

// What a text names: its value, or the error the command reports for it.
template <typename T>
struct Parsed {
  T value{};
  const char* error = nullptr;  // nullptr: the text named `value`
  explicit operator bool() const { return error == nullptr; }
};

// The error texts of the radio commands.
inline constexpr char kInvalidFrequency[] = "Incomplete or invalid frequency";
inline constexpr char kWhatFrequency[] = "What frequency?";
inline constexpr char kUnknownMode[] = "Unknown mode";
inline constexpr char kInvalidChannel[] = "Invalid memory channel";
inline constexpr char kNoScan[] = "This radio has no scan";

// MHz.kHz.Hz, the value of a FREQ command: one to three MHz digits, exactly
// three kHz digits and one or two digits of the hundreds and tens of hertz
// ("14.250.00", "144.250.5" is 144.250.050), each field after optional
// blanks, 8 to 10 characters in all. 0.000.00 parses (to 0 Hz), and
// setting it is "What frequency?".
Parsed<Frequency> parse_frequency(const char* text);
// The mode table's first name that begins `text` (compared over the name's
// length, letter case aside): "usb", "FMN" (FM).
Parsed<Mode> parse_mode(const char* text);
// A channel number in decimal, blanks around it allowed. Whether the radio
// has it is for select_memory to say.
Parsed<uint16_t> parse_memory_channel(const char* text);

// Each sets the radio as its command does, with the command's checks,
// error reports and display texts. A Parsed that holds an error reports
// it, as the command reports a text that names no value.

// "What frequency?" for 0 Hz and "Incomplete or invalid frequency" for
// one the radio's frequency field cannot carry (1000 MHz on, 100 MHz on
// for a four-byte CI-V field and the Paragon); the units of hertz
// are not sent (every family tunes in steps of 10 Hz at best).
void set_frequency(Station& station, Frequency frequency);
void set_frequency(Station& station, const Parsed<Frequency>& parsed);
void set_mode(Station& station, Mode mode);
void set_mode(Station& station, const Parsed<Mode>& parsed);
// "Invalid memory channel" for a channel the family's memory frame does not
// carry.
void select_memory(Station& station, uint16_t channel);
void select_memory(Station& station, const Parsed<uint16_t>& parsed);
void select_vfo(Station& station, Vfo vfo);
// "This radio has no scan" (and false) for a family without a scan
// command.
bool set_scan(Station& station, bool start);
