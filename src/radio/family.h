// What each protocol family does for the radio commands (the rest of what
// sets a family apart is its row in family_table).
#pragma once
#include <cstdint>

#include "radio/radio.h"
#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/values.h"

// The most exchanges a status poll has (CI-V: frequency, then mode).
constexpr int kMaxPollExchanges = 2;

// What a family does for each radio command, given the command's value
// (the command layer has checked it), and its status poll.
struct FamilyOps {
  void (*freq)(Station& station, Frequency frequency);
  void (*mode)(Station& station, Mode mode);
  void (*memo)(Station& station, uint16_t channel);  // the channel number (12 is twelve)
  void (*vfo)(Station& station, Vfo vfo);
  void (*scan)(Station& station, bool start);  // nullptr where the family row has no scan
  // The status poll's exchanges (request and reply) in order; a null
  // entry ends the list.
  void (*poll[kMaxPollExchanges])(Station& station);
  Presence (*confirm)(Station& station);  // after a batch run's last command
  // Whether the bytes read are a whole reply: the family's form and length
  // (a CI-V frame from the radio ending in FD, a Kenwood answer ending in
  // ';', a Yaesu or Ten-Tec status block of the model's length).
  bool (*reply_complete)(Station& station, const uint8_t* bytes, int length);
  // What the radio answered to the last command; none where the family
  // answers nothing (acknowledge_command).
  Presence (*acknowledge)(Station& station) = nullptr;
};

extern const FamilyOps civ_ops;
extern const FamilyOps kenwood_ops;
extern const FamilyOps yaesu_ops;
extern const FamilyOps tentec_ops;

// The operations of the family of this radio code.
const FamilyOps& family_ops(uint16_t radio_code);
