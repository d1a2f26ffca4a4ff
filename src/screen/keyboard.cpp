#include "screen/keyboard.h"

#include "pc/bios.h"

bool key_waiting() { return pc::bios_key_available(); }

KeyCode read_key() {
  pc::Keystroke k = pc::bios_read_key();
  return k.ascii != 0 ? k.ascii : static_cast<KeyCode>(k.scan | 0x80);
}
