#include "radio/family.h"

Family radio_family(uint16_t radio_code) {
  switch (radio_code >> 8) {
    case 1: return Family::kenwood;
    case 2: return Family::yaesu;
    case 3: return Family::tentec;
    default: return Family::civ;
  }
}

LineSettings family_line_settings(uint16_t radio_code) {
  Family family = radio_family(radio_code);
  if (family == Family::kenwood || family == Family::yaesu) return {24, 0x0731};
  return {96, 0x0331};
}

const FamilyOps& family_ops(uint16_t radio_code) {
  switch (radio_family(radio_code)) {
    case Family::kenwood: return kenwood_ops;
    case Family::yaesu: return yaesu_ops;
    case Family::tentec: return tentec_ops;
    case Family::civ: break;
  }
  return civ_ops;
}
