#include "state/settings.h"
#include "radio/family.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/status_texts.h"

void poll_radio_status() {
  // Without a working port nothing answers: the display shows a silent
  // radio instead of the last texts, and no poll waits on the line.
  if (!radio_port_ready()) {
    show_status_texts(blank_status_texts());
    return;
  }
  family_ops(settings.radio_code).poll();
}
