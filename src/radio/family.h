// The four protocol families. The family is the high byte of the radio
// code: 1 Kenwood, 2 Yaesu, 3 Ten-Tec, anything else ICOM CI-V.
#pragma once
#include <cstdint>

enum class Family { civ, kenwood, yaesu, tentec };

Family radio_family(uint16_t radio_code);

// What a family does for each radio command, once the interpreter has put
// the command's values into radio_state, and its status poll.
struct FamilyOps {
  void (*freq)();
  void (*mode)();
  void (*memo)();
  void (*vfo)(char letter);  // 'A' or 'B'
  void (*scan)(bool start);
  void (*poll)();
};

extern const FamilyOps civ_ops;
extern const FamilyOps kenwood_ops;
extern const FamilyOps yaesu_ops;
extern const FamilyOps tentec_ops;

const FamilyOps& family_ops(uint16_t radio_code);
