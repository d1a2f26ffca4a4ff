// The four protocol families. The family is the high byte of the radio
// code: 1 Kenwood, 2 Yaesu, 3 Ten-Tec, anything else ICOM CI-V.
#pragma once
#include <cstdint>

enum class Family { civ, kenwood, yaesu, tentec };

Family radio_family(uint16_t radio_code);

// The serial line a family's radios talk on, as the settings record holds
// it: the UART's baud-rate divisor and the driver's option word (high byte
// the line-control value). Kenwood and Yaesu: 4800 bit/s, 8 data bits, no
// parity, 2 stop bits; CI-V and Ten-Tec: 1200 bit/s, 8N1.
struct LineSettings {
  uint16_t baud_divisor;
  uint16_t serial_options;
};
LineSettings family_line_settings(uint16_t radio_code);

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
