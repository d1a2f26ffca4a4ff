/*
 * Switches Num Lock through the BIOS keyboard status byte, and sends a dialog's text in Morse at
 * the fixed feedback speed.
 */
#include "ui/dialog_parts.h"

#include <cstdint>

#include "state/settings.h"
#include "pc/machine.h"
#include "timekeeping/morse.h"
#include "state/station.h"

namespace dialog {

void set_num_lock(Station& station, bool on) {
  pc::Keyboard& keyboard = station.machine().keyboard();
  uint8_t status = keyboard.status();
  if (on) {
    status |= pc::Keyboard::kNumLock;
  } else {
    // Num Lock is bit 5, 20h, so the mask is DFh.
    status &= static_cast<uint8_t>(~pc::Keyboard::kNumLock);
  }
  keyboard.set_status(status);
}

void announce(Station& station, const char* text) {
  if (station.settings.morse_feedback) start_morse(station, text, kMorseSpeed);
}

}  // namespace dialog
