/*
 * Turns what a page asked into a command for the radio's queue, and the status that comes back
 * into words for the page. translate checks the value first: a bad one yields an error and no
 * request, which WebFrontEnd::message answers at once. A good one is submitted under a tag that
 * remembers its control, and when the reply arrives WebFrontEnd::push hands that control and the
 * status to error_of. The control names here therefore have to match between the two halves.
 */
#include "host/network/web_requests.h"

#include <algorithm>

#include "command/radio_commands.h"
#include "control/web_commands.h"
#include "radio/radio.h"
#include "state/station.h"

namespace host::web {

namespace {

using Kind = PageRequest::Kind;

// The page's controls, by their element ids.
constexpr char kFrequencyEntry[] = "frequency-entry";
constexpr char kFrequency[] = "frequency";
constexpr char kMode[] = "mode-choice";
constexpr char kVfo[] = "vfo-choice";
constexpr char kMemory[] = "memory-choice";
constexpr char kScan[] = "scan";
constexpr char kMacro[] = "macro-choice";
constexpr char kPtt[] = "ptt";

// The name is looked up among the rig commands first, then among the page's own, so a rig command
// wins where both have the name.
control::Request request(const char* command, std::vector<std::string> args) {
  control::Request r;
  r.command = control::find_rig_command(command);
  if (r.command == nullptr) r.command = control::find_page_command(command);
  r.args = std::move(args);
  return r;
}

Translated asks(const char* control, const char* command, std::vector<std::string> args) {
  return {request(command, std::move(args)), control, {}};
}

Translated refused(const char* control, const char* error) { return {std::nullopt, control, error}; }

// A frequency the radio's field carries, as FREQ checks it.
Translated tune(Station& station, const char* control, uint32_t hz) {
  if (hz == 0) return refused(control, kWhatFrequency);
  // Compared in tens of Hz, so the last digit does not count: with a highest of 30000000, 30000009
  // passes and 30000010 is refused.
  if (hz / 10 > highest_frequency_hz(station) / 10) return refused(control, kInvalidFrequency);
  return asks(control, "set_freq", {std::to_string(hz)});
}

// Place 1 gives 10 and place 8 gives 100000000; parse_page_request lets no other places through,
// and these fit 32 bits.
uint32_t power_of_ten(int place) {
  uint32_t step = 1;
  for (int i = 0; i < place; ++i) step *= 10;
  return step;
}

// The error a command gives for its value, by the control the value came
// from.
struct ControlErrors {
  // An empty text means the control has no words of its own for that case, and error_of falls back
  // to its general one.
  const char* control;
  const char* invalid;        // kInvalid: the value is not one the radio takes
  const char* not_available;  // kNotAvailable: this radio control has no such command
};
constexpr ControlErrors kControlErrors[] = {
    {kFrequencyEntry, kInvalidFrequency, ""},
    {kFrequency, kInvalidFrequency, ""},
    {kMode, kUnknownMode, ""},
    {kVfo, "", ""},
    {kMemory, kInvalidChannel, ""},
    {kScan, "", kNoScan},
    {kMacro, "", ""},
    {kPtt, "", "No PTT line: Tovril keys the transmitter with --ptt=rts or --ptt=dtr"},
};

}  // namespace

// A result with neither request nor error is for the kinds that WebFrontEnd::message deals with
// before it calls this.
Translated translate(Station& station, const PageRequest& asked, const std::vector<std::string>& macros) {
  switch (asked.kind) {
    case Kind::frequency: {
      const Parsed<Frequency> parsed = parse_frequency(asked.text.c_str());
      if (!parsed) return refused(kFrequencyEntry, parsed.error);
      return tune(station, kFrequencyEntry, parsed.value.hz());
    }
    case Kind::step: {
      // From the Reading's frequency, as the step keys count.
      const uint32_t hz = station.radio.reading.frequency.hz();
      // A reading of zero gives no frequency to step from.
      if (hz == 0) return refused(kFrequency, kWhatFrequency);
      const uint32_t step = power_of_ten(asked.place);
      // The subtraction is unsigned: at 7100000 Hz a step down of 10000000 would wrap to a huge
      // frequency. A step equal to the frequency is refused too, as it would leave 0.
      if (asked.number < 0 && hz <= step) return refused(kFrequency, kInvalidFrequency);
      return tune(station, kFrequency, asked.number < 0 ? hz - step : hz + step);
    }
    case Kind::mode:
      if (!parse_mode(asked.text.c_str())) return refused(kMode, kUnknownMode);
      return asks(kMode, "set_mode", {asked.text, "0"});
    case Kind::vfo:
      return asks(kVfo, "set_vfo", {asked.text == "B" ? "VFOB" : "VFOA"});
    case Kind::memory:
      return asks(kMemory, "set_mem", {std::to_string(asked.number)});
    case Kind::scan:
      return asks(kScan, "set_scan", {asked.on ? "1" : "0"});
    case Kind::macro:
      // The list is the one last sent to this page, so a macro added since is refused until the
      // page asks for the list again.
      if (std::find(macros.begin(), macros.end(), asked.text) == macros.end())
        return refused(kMacro, "No such macro file");
      return asks(kMacro, "run_macro", {asked.text});
    case Kind::ptt:
      return asks(kPtt, "set_ptt", {asked.on ? "1" : "0"});
    case Kind::heartbeat:
    case Kind::macros:
      break;
  }
  return {};
}

std::string error_of(const std::string& control, int status) {
  if (status == control::kOk) return {};
  if (status == control::kTimeout) return "No reply from radio";
  if (status == control::kRefused) return "The radio refused it";
  for (const ControlErrors& e : kControlErrors) {
    if (control != e.control) continue;
    // Every status not handled above counts as an invalid value unless it is kNotAvailable. For
    // the scan control, kNotAvailable gives kNoScan, while any other such status finds an empty
    // text and ends as "Not carried out".
    const char* text = status == control::kNotAvailable ? e.not_available : e.invalid;
    if (*text != '\0') return text;
  }
  return "Not carried out";
}

}  // namespace host::web
