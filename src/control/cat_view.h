// The radio as the CAT port tells it: the station's Reading in a TS-2000's
// terms (its mode digits, its functions VFO A, VFO B and memory), and the
// 38-character IF answer that gives it all at once.
#pragma once
#include <cstdint>
#include <string>

class Station;

namespace control {

struct CatView {
  uint32_t hz = 0;  // of the VFO or channel in use; 0: the radio did not say
  // What each VFO was last read at (the radio tells only the one in use).
  uint32_t vfo_a_hz = 0;
  uint32_t vfo_b_hz = 0;
  char vfo_a_mode = '0';  // and the mode of each, as last read
  char vfo_b_mode = '0';
  char mode = '0';      // MD: 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK; 0 none
  char function = '0';  // FR: 0 VFO A, 1 VFO B, 2 memory
  char tx_function = '0';  // FT: the same, or the other VFO with split on
  int channel = 0;      // the memory channel
  bool transmitting = false;
  bool scanning = false;
  bool split = false;
  friend bool operator==(const CatView&, const CatView&) = default;
};

// What the far end set that lives in the port, not the radio.
struct CatState {
  CatView view;
  int ai = 0;  // auto-information, 0 (off) to 3
};

// The view of the Reading and of split now; the VFO not in use keeps its
// last frequency and mode from `previous`.
CatView cat_view(Station& station, const CatView& previous);

// "IF" P1 frequency (11), P2 unused (5 spaces), P3 RIT/XIT offset (+0000),
// P4 RIT, P5 XIT, P6 and P7 memory channel (3), P8 TX, P9 mode, P10
// function, P11 scan, P12 split, P13 tone, P14 tone number (2), P15 shift,
// ';': 38 characters.
std::string cat_status_answer(const CatView& view);
constexpr int kCatStatusLength = 38;

}  // namespace control
