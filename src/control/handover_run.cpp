#include "control/handover_run.h"

#include "command/batch_end.h"
#include "command/interpreter.h"
#include "control/control_port.h"
#include "state/audience.h"
#include "state/catalogue.h"
#include "state/settings.h"
#include "state/station.h"

namespace control {

std::string run_batch(const std::vector<std::string>& commands) {
  // A run for this radio that names another model would switch the display
  // to it and send that family's frames to this radio.
  for (const std::string& c : commands) {
    const RadioModel* named = find_model_named(radio_named_by(c).c_str());
    const RadioModel* in_use = find_model_by_code(station().settings.radio_code);
    if (named != nullptr && in_use != nullptr && named->code != in_use->code) {
      // Nothing printed, status 1, and why on the run's standard error.
      return std::string(1, '\0') + "1\ntovril: the radio on this port is the " + in_use->name +
             " of the running Tovril: RADIO=" + named->name + " is not handed over\n";
    }
  }
  // Reports as in batch operation, on the run's own output (not to the
  // operator of the plain lines either).
  HandedOverRun run;
  bool confirm = true;
  bool status = false;
  for (const std::string& c : commands) {
    if (c == kNoVerify) {
      confirm = false;
    } else if (c == kReportStatus) {
      status = true;
    } else {
      execute_command(c);
      if (run.ended()) break;
    }
  }
  // As a batch run ends on its own.
  if (!run.ended()) end_batch_run(status, confirm);
  return run.output() + '\0' + (run.failed() ? "1" : "0") + "\n";
}

}  // namespace control
