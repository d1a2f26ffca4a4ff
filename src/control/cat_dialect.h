// The CAT port's dialect: what a program that knows one radio, a TS-2000,
// says on a serial line ("FA00014250000;", "IF;"), and the answers it
// expects, whatever family the radio behind this program is. Commands are
// two letters, their parameters and ';'. A read is answered from the
// station's Reading; a set becomes a request of a values session (the
// control port's queue, checks and pacing) and, as on the TS-2000, answers
// nothing unless it cannot be done ("?;"). With auto-information on (AI1
// to AI3) every change of the radio, made anywhere, is sent unasked as an
// IF answer after the pass that saw it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "control/cat_view.h"
#include "control/control_port.h"

class Station;

namespace control {

// A command longer than this (its letters and parameters) is no TS-2000
// command: it is dropped up to its ';' and answered "?;".
constexpr size_t kMaxCatCommand = 64;

class CatDialect {
 public:
  explicit CatDialect(Station& station);
  ~CatDialect();
  CatDialect(const CatDialect&) = delete;
  CatDialect& operator=(const CatDialect&) = delete;

  // Bytes from the program on the far end.
  void receive(std::string_view bytes);
  // After every pass of the main loop (and whenever the session may have
  // answers): carries on with the commands, and sends what changed when
  // auto-information is on.
  void serve();
  // False while enough commands wait (the far end is then not read).
  bool wants_input() const;
  // What is to go to the far end; the host drops what it wrote with `sent`.
  const std::string& output() const { return out_; }
  void sent(size_t count) { out_.erase(0, count); }
  // The program on the far end closed the port: what it sent is still
  // carried out, but it keys nothing, a transmitter it keyed is unkeyed,
  // and its auto-information and unread answers end.
  void far_end_gone();
  // A program opened the port again: it is answered afresh.
  void far_end_back();

  SessionId session() const { return id_; }
  // Auto-information as the far end set it (0: off).
  int auto_information() const { return state_.ai; }

 private:
  struct SetUnderWay {
    bool keys = false;  // it keys the transmitter
    char vfo = 0;       // the VFO that reads `hz` once it is done
    uint32_t hz = 0;
    char mode_function = 0;  // the function ('0', '1') that reads `mode` once it is done
    char mode = 0;
  };
  // What the port's own sets make of the radio, before the radio's news of
  // them (the poll after them): nothing where they change nothing.
  struct Intended {
    char function = 0;
    char tx_function = 0;
    uint32_t hz[2] = {0, 0};    // of VFO A and B
    char mode[3] = {0, 0, 0};   // of VFO A, VFO B and the memory
    bool any() const {
      return function != 0 || tx_function != 0 || hz[0] != 0 || hz[1] != 0 || mode[0] != 0 || mode[1] != 0 ||
             mode[2] != 0;
    }
  };
  void pump();
  bool step();
  bool take_answers_now();
  void submit_get();
  void carry_out(const std::string& command);
  void update_view();
  CatState intended_state() const;
  void tell_changes();
  bool answer_from_belief();

  Station& station_;
  SessionId id_ = -1;
  std::string partial_;     // the command being received
  bool overlong_ = false;   // the command being received is too long: dropped to its ';'
  std::deque<std::string> commands_;  // received, not yet carried out, in order
  uint64_t waiting_for_ = 0;           // the get the first command's answer waits for
  std::map<uint64_t, SetUnderWay> sets_;  // by tag
  uint64_t next_tag_ = 1;
  CatState state_;
  bool gone_ = false;  // no program holds the port
  Intended intended_;
  uint64_t waiting_since_us_ = 0;  // when the first command began to wait for the radio's news
  uint64_t belief_check_ = 0;  // the machine's event that answers from belief
  bool told_valid_ = false;  // auto-information: `told_` holds what was last sent
  CatView told_;
  std::string out_;
};

}  // namespace control
