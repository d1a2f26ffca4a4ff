#include "radio/family.h"

const FamilyOps& family_ops(uint16_t radio_code) {
  switch (radio_family(radio_code)) {
    case Family::kenwood: return kenwood_ops;
    case Family::yaesu: return yaesu_ops;
    case Family::tentec: return tentec_ops;
    case Family::civ: break;
  }
  return civ_ops;
}
