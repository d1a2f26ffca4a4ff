#include "control/cat_dialect.h"

#include <utility>

#include "control/cat_commands.h"
#include "control/rig_protocol.h"
#include "radio/ptt.h"
#include "state/station.h"

namespace control {

namespace {

// Commands received and not yet carried out before the far end is read no
// more, and sets of the port that wait for the radio at once: a flood waits
// in the line, as it would before a radio.
constexpr size_t kMaxWaitingCommands = 64;
constexpr size_t kMaxSetsUnderWay = 8;
// What waits for the far end before its commands are carried out no more.
constexpr size_t kMaxOutput = 16 * 1024;

// The get that has the queue wait for the radio's news: any read of the
// radio's state, answered in turn after the port's sets.
constexpr char kReadingGet[] = "get_freq";

}  // namespace

CatDialect::CatDialect(Station& station) : station_(station), id_(open_session(station, Protocol::values)) {
  update_view();
}

CatDialect::~CatDialect() {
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
  tell_changes();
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
    if (waiting_for_ != 0) submit_get();
  } else if (id_ >= 0) {
    release_transmit(station_, id_);
  }
}

void CatDialect::far_end_back() {
  gone_ = false;
  out_.clear();
}

void CatDialect::update_view() { state_.view = cat_view(station_, state_.view, state_.split); }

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
    if (status == kOk && set->second.sets_split) state_.split = set->second.split_after;
    sets_.erase(set);
  }
  return !answers.empty();
}

void CatDialect::submit_get() {
  const uint64_t tag = next_tag_++;
  waiting_for_ = tag;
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
  // news of a VFO or channel chosen.
  const bool ready = sets_.empty() && readings_fresh(station_);
  CatState before = state_;
  CatOutcome outcome = carry_out_cat_command(station_, state_, commands_.front(), ready);
  if (outcome.needs_reading) {
    submit_get();
    return true;
  }
  if (!outcome.requests.empty() && sets_.size() >= kMaxSetsUnderWay) {
    state_ = before;
    return false;
  }
  commands_.pop_front();
  out_ += outcome.answer;
  if (state_.ai != before.ai) told_valid_ = false;
  for (CatRequest& r : outcome.requests) {
    const bool keys = r.keys;
    // What a program sent before it closed the port is carried out, but
    // nobody is there to unkey what it would key.
    if (keys && gone_) continue;
    const uint64_t tag = next_tag_++;
    sets_[tag] = SetUnderWay{r.split_after, r.sets_split, keys};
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
