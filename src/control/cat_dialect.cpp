#include "control/cat_dialect.h"

#include <utility>

#include "control/cat_commands.h"
#include "control/rig_protocol.h"
#include "pc/machine.h"
#include "radio/ptt.h"
#include "state/station.h"

namespace control {

namespace {

// Commands received and not yet carried out before the far end is read no
// more, and sets of the port that wait for the radio at once: a flood waits
// in the line, as it would before a radio.
constexpr size_t kMaxWaitingCommands = 64;
constexpr size_t kMaxSetsUnderWay = 32;
// What waits for the far end before its commands are carried out no more.
constexpr size_t kMaxOutput = 16 * 1024;

// The get that has the queue wait for the radio's news: any read of the
// radio's state, answered in turn after the port's sets.
constexpr char kReadingGet[] = "get_freq";

// A read after the port's own sets waits this long at most for the
// radio's news of them (the poll after a VFO chosen is a second or two
// away on a slow radio, beyond the 200 ms a TS-2000's client waits for an
// answer), then answers with what they make of the radio, as the TS-2000
// answers at once.
constexpr uint64_t kBeliefAfterUs = 150'000;

}  // namespace

CatDialect::CatDialect(Station& station) : station_(station), id_(open_session(station, Protocol::values)) {
  update_view();
}

CatDialect::~CatDialect() {
  if (belief_check_ != 0) station_.machine().cancel(belief_check_);
  if (id_ >= 0) close_session(station_, id_);
}

void CatDialect::receive(std::string_view bytes) {
  for (char c : bytes) {
    if (c == ';') {
      if (overlong_) {
        commands_.push_back({});  // refused in its turn
      } else {
        commands_.push_back(std::move(partial_));
      }
      partial_.clear();
      overlong_ = false;
      continue;
    }
    // Line ends and other control characters between commands are the
    // far end's terminal habits, not parameters.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (partial_.size() >= kMaxCatCommand) {
      overlong_ = true;
      partial_.clear();
    }
    if (!overlong_) partial_ += c;
  }
  pump();
}

bool CatDialect::wants_input() const { return commands_.size() < kMaxWaitingCommands && out_.size() < kMaxOutput; }

void CatDialect::serve() {
  if (id_ < 0) id_ = open_session(station_, Protocol::values);
  pump();
  if (answer_from_belief()) pump();
  tell_changes();
}

// The first command has waited long enough for the radio's news of the
// port's sets: answered with what they make of the radio. A memory channel
// chosen has no frequency the port knows, and before the first poll there
// is nothing to go by: those reads wait for the radio.
bool CatDialect::answer_from_belief() {
  if (waiting_for_ == 0 || !intended_.any() || intended_.function == '2' ||
      station_.machine().now_us() - waiting_since_us_ < kBeliefAfterUs)
    return false;
  CatState belief = intended_state();
  // The get's answer, when it comes, is no one's.
  waiting_for_ = 0;
  std::string command = std::move(commands_.front());
  commands_.pop_front();
  out_ += carry_out_cat_command(station_, belief, command, true).answer;
  return true;
}

CatState CatDialect::intended_state() const {
  CatState s = state_;
  CatView& v = s.view;
  if (intended_.function != 0) v.function = intended_.function;
  if (intended_.hz[0] != 0) v.vfo_a_hz = intended_.hz[0];
  if (intended_.hz[1] != 0) v.vfo_b_hz = intended_.hz[1];
  if (v.function != '2' && (intended_.function != 0 || intended_.hz[v.function - '0'] != 0))
    v.hz = v.function == '1' ? v.vfo_b_hz : v.vfo_a_hz;
  // The mode of the VFO chosen, as last read there, unless a set gave one.
  const char vfo_mode = v.function == '1' ? v.vfo_b_mode : v.vfo_a_mode;
  if (intended_.function != 0 && v.function != '2' && vfo_mode != '0') v.mode = vfo_mode;
  if (intended_.mode[v.function - '0'] != 0) v.mode = intended_.mode[v.function - '0'];
  if (intended_.tx_function != 0) v.split = intended_.tx_function != v.function;
  v.tx_function = v.split ? (intended_.tx_function != 0 ? intended_.tx_function : v.tx_function) : v.function;
  return s;
}

void CatDialect::far_end_gone() {
  gone_ = true;
  partial_.clear();
  overlong_ = false;
  state_.ai = 0;
  told_valid_ = false;
  out_.clear();
  bool keying = false;
  for (const auto& [tag, set] : sets_) keying = keying || set.keys;
  if (keying && id_ >= 0) {
    // A keying still waits in the queue: the session goes with it, and with
    // it the port's other sets and reads waiting there.
    close_session(station_, id_);
    id_ = open_session(station_, Protocol::values);
    sets_.clear();
    intended_ = {};
    if (waiting_for_ != 0) submit_get();
  } else if (id_ >= 0) {
    release_transmit(station_, id_);
  }
}

void CatDialect::far_end_back() {
  gone_ = false;
  out_.clear();
}

void CatDialect::update_view() {
  state_.view = cat_view(station_, state_.view);
  // The radio's news of every set of the port is in.
  if (sets_.empty() && readings_fresh(station_)) intended_ = {};
}

// Answers and commands, for as long as either moves.
void CatDialect::pump() {
  bool moved = true;
  while (moved) {
    moved = take_answers_now();
    while (out_.size() < kMaxOutput && step()) moved = true;
  }
}

bool CatDialect::take_answers_now() {
  if (id_ < 0) return false;
  std::deque<Answer> answers = take_answers(station_, id_);
  for (const Answer& a : answers) {
    if (a.tag == waiting_for_) {
      // The radio's news is in (or none will come): the read is answered
      // from the Reading, unless the radio did not answer at all.
      waiting_for_ = 0;
      std::string command = std::move(commands_.front());
      commands_.pop_front();
      update_view();
      if (a.reply.status != kTimeout) {
        CatOutcome outcome = carry_out_cat_command(station_, state_, command, true);
        out_ += outcome.answer;
      }
      continue;
    }
    auto set = sets_.find(a.tag);
    if (set == sets_.end()) continue;
    const int status = a.reply.status;
    // A set the radio or the checks refused; one this radio has no means
    // for (kNotAvailable) is taken as it is, and a radio that did not
    // acknowledge says nothing.
    if (status == kInvalid || status == kRefused) out_ += kCatRefusal;
    const SetUnderWay& done = set->second;
    if (status == kOk && done.vfo != 0) (done.vfo == '1' ? state_.view.vfo_b_hz : state_.view.vfo_a_hz) = done.hz;
    if (status == kOk && done.mode != 0 && done.mode_function != '2') {
      (done.mode_function == '1' ? state_.view.vfo_b_mode : state_.view.vfo_a_mode) = done.mode;
    }
    sets_.erase(set);
  }
  return !answers.empty();
}

void CatDialect::submit_get() {
  const uint64_t tag = next_tag_++;
  waiting_for_ = tag;
  waiting_since_us_ = station_.machine().now_us();
  // The main loop may not pass again before the radio's news (an FT-990
  // polled once a second): the machine's clock calls for the answer.
  pc::Machine& machine = station_.machine();
  if (belief_check_ != 0) machine.cancel(belief_check_);
  belief_check_ = machine.schedule_in(kBeliefAfterUs, [this] {
    belief_check_ = 0;
    if (answer_from_belief()) {
      pump();
      output_hook(false);
    }
  });
  Request request;
  request.command = find_rig_command(kReadingGet);
  submit(station_, id_, std::move(request), tag);
}

// Carries out the first command waiting, as far as it can be now; false
// when there is none or it waits.
bool CatDialect::step() {
  if (commands_.empty() || waiting_for_ != 0) return false;
  if (id_ < 0) {
    // Every place of the control port is taken: the radio cannot be asked.
    commands_.pop_front();
    out_ += kCatRefusal;
    return true;
  }
  update_view();
  // A read of the radio's state follows the port's own sets and the radio's
  // news of a VFO or channel chosen; the sets are carried out on what the
  // sets before them make of the radio.
  const bool ready = sets_.empty() && readings_fresh(station_);
  CatState intended = intended_state();
  const int ai = state_.ai;
  CatOutcome outcome = carry_out_cat_command(station_, intended, commands_.front(), ready);
  if (outcome.needs_reading) {
    submit_get();
    return true;
  }
  if (!outcome.requests.empty() && sets_.size() >= kMaxSetsUnderWay) return false;
  commands_.pop_front();
  out_ += outcome.answer;
  state_.ai = intended.ai;
  if (state_.ai != ai) {
    // Told from here on: what the far end could know of the radio is what
    // it is now (before the first poll, what the first poll reads is news).
    told_ = state_.view;
    told_valid_ = true;
  }
  for (CatRequest& r : outcome.requests) {
    // What a program sent before it closed the port is carried out, but
    // nobody is there to unkey what it would key.
    if (r.keys && gone_) continue;
    if (r.function != 0) intended_.function = r.function;
    if (r.vfo != 0) intended_.hz[r.vfo - '0'] = r.hz;
    if (r.mode != 0) intended_.mode[intended.view.function - '0'] = r.mode;
    if (r.tx_function != 0) intended_.tx_function = r.tx_function;
    const uint64_t tag = next_tag_++;
    sets_[tag] = SetUnderWay{r.keys, r.vfo, r.hz, intended.view.function, r.mode};
    Request request;
    request.command = find_rig_command(r.command);
    request.args = std::move(r.args);
    submit(station_, id_, std::move(request), tag);
  }
  return true;
}

// Auto-information: the radio as it is now, once it differs from what the
// far end was last told, when nothing of the port's own is under way.
void CatDialect::tell_changes() {
  if (state_.ai == 0 || !commands_.empty() || !sets_.empty() || !readings_fresh(station_)) return;
  update_view();
  if (told_valid_ && state_.view != told_) out_ += cat_status_answer(state_.view);
  told_ = state_.view;
  told_valid_ = true;
}

}  // namespace control
