#include "command/batch_end.h"

#include "command/interpreter.h"
#include "radio/radio.h"

void confirm_batch_run() {
  // The families without an echo hear nothing back from their commands,
  // and a CI-V interface echoes with the radio off: only an answer from the
  // radio tells a script that it was set.
  switch (confirm_radio()) {
    case Presence::answered: break;
    case Presence::no_reply: report_error("No reply from radio"); break;
    case Presence::refused: report_error("Radio refused command"); break;
  }
}
