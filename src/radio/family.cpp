/*
 * Routes family-dependent steps to the operations of the selected radio's family. family_ops goes
 * from radio code to family to FamilyOps, and the other functions call through it with the code in
 * the station's settings.
 */
#include "radio/family.h"

#include "state/radio_state.h"
#include "state/settings.h"
#include "state/station.h"

namespace {

struct FamilyBinding {
  Family family;
  const FamilyOps* ops;
};
constexpr FamilyBinding kFamilyOps[] = {
    {Family::civ, &civ_ops},
    {Family::kenwood, &kenwood_ops},
    {Family::yaesu, &yaesu_ops},
    {Family::tentec, &tentec_ops},
};
static_assert(one_row_per_family(kFamilyOps), "every family has its operations, in the order of family_table");

}  // namespace

const FamilyOps& family_ops(uint16_t radio_code) { return *family_row(kFamilyOps, radio_family(radio_code)).ops; }

bool reply_complete(Station& station, const uint8_t* bytes, int length) {
  return length > 0 && family_ops(station.settings.radio_code).reply_complete(station, bytes, length);
}

Presence confirm_radio(Station& station) {
  // Without a port this reports no_reply, whereas acknowledge_command reports answered.
  if (station.radio.port == nullptr) return Presence::no_reply;
  return family_ops(station.settings.radio_code).confirm(station);
}

Presence acknowledge_command(Station& station) {
  Presence (*acknowledge)(Station&) = family_ops(station.settings.radio_code).acknowledge;
  // A family that leaves acknowledge null, as kenwood_ops does, counts as having answered.
  if (station.radio.port == nullptr || acknowledge == nullptr) return Presence::answered;
  return acknowledge(station);
}
