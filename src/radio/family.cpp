#include "radio/family.h"

#include "state/radio_state.h"
#include "state/settings.h"

const FamilyOps& family_ops(uint16_t radio_code) {
  switch (radio_family(radio_code)) {
    case Family::kenwood: return kenwood_ops;
    case Family::yaesu: return yaesu_ops;
    case Family::tentec: return tentec_ops;
    case Family::civ: break;
  }
  return civ_ops;
}

Presence confirm_radio() {
  if (radio_state.port == nullptr) return Presence::no_reply;
  return family_ops(settings.radio_code).confirm();
}
