#include "control/control_port.h"

#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "control/handover_run.h"
#include "control/rig_protocol.h"
#include "control/rig_rows.h"
#include "pc/machine.h"
#include "radio/port_watch.h"
#include "radio/ptt.h"
#include "radio/radio.h"
#include "state/station.h"

namespace control {

Hook<void(bool between_passes)> output_hook{"control::output_hook"};
Hook<void()> serving_hook{"control::serving_hook"};

namespace {

// Requests waiting in one session before its client is read no more.
constexpr size_t kMaxPending = 64;
// Output waiting in one session before its requests are served no more: a
// client that does not read holds back only itself.
constexpr size_t kMaxOutput = 16 * 1024;
// A get before the first status poll waits for it at most this long (a
// radio whose poll asks nothing, an FT-990 between its seconds) and is then
// answered from what there is.
constexpr uint64_t kMaxPollWaitUs = 5'000'000;

struct Session {
  Protocol protocol = Protocol::rig;
  bool open = false;
  unsigned generation = 0;  // changes when the place is taken anew
  std::string partial;      // the line being received
  std::deque<Request> pending;
  std::deque<uint64_t> tags;  // of a values session: one for each pending request
  std::deque<Answer> answers;  // of a values session: ready, not yet taken
  std::string out;
  bool closing = false;      // ends once `out` is sent
  bool input_ended = false;  // ends once its requests are answered and sent
  bool setting = false;      // one of its sets (or its handed-over run) is under way
  bool vfo_mode = false;     // \set_vfo_opt 1: its commands name their VFO first
  uint64_t waiting_since_us = 0;
  uint64_t heard_us = 0;  // when its client connected or last sent anything
  // A batch run handed over: its commands, complete at the empty line.
  std::vector<std::string> commands;
  bool commands_complete = false;
};

// The clients the station's port serves.
struct ControlPort {
  std::array<Session, kMaxSessions> sessions;
  int next_first = 0;  // the session served first on the next pass
  // Whether a status poll has asked the radio yet: until then the texts
  // hold nothing a get could answer from.
  bool polled = false;
  bool served = false;
};

ControlPort& port(Station& station) { return station.part<ControlPort>(); }

Session* session(Station& station, SessionId id) {
  std::array<Session, kMaxSessions>& sessions = port(station).sessions;
  if (id < 0 || id >= kMaxSessions || !sessions[id].open) return nullptr;
  return &sessions[id];
}

void notify(bool between_passes) { output_hook(between_passes); }

uint64_t now_us(Station& station) { return station.machine().now_us(); }

// The texts answer a get at once once a poll has asked: they hold the last
// poll's reading and what the commands since have sent, however long ago
// (while a window is open the display does not poll); after another VFO or
// channel was chosen, from the poll after it.
bool texts_are_fresh(Station& station) {
  // With the port lost no poll asks: the blank texts are the news.
  if (radio_port_notice(station)[0] != '\0') return true;
  bool& polled = port(station).polled;
  if (!polled) polled = status_polls_asked(station) != 0;
  return polled && !texts_await_poll(station);
}

// An HTTP request (a web page's, sent by the browser): the client goes at
// once, told nothing, and none of the lines it sent before runs. Sets run
// only between the main loop's passes, so one that came in the same packet
// is still waiting.
void refuse_http(Session& s) {
  s.pending.clear();
  s.partial.clear();
  s.out.clear();
  s.closing = true;
}

void batch_refused(Session& s, const char* why) {
  s.out += std::string("ERROR! - ") + why + "\n" + '\0' + "1\n";
  s.closing = true;
  s.commands.clear();
}

// Answers the session's requests in order, as far as they can be answered
// now. Sets run only between two idle passes (`main_loop`), one per
// session and pass; a get before the first poll waits there for it.
// Returns whether it wrote anything.
bool advance(Station& station, SessionId id, bool main_loop) {
  Session& s = port(station).sessions[id];
  const unsigned generation = s.generation;
  bool wrote = false;
  bool set_done = false;
  if (s.protocol == Protocol::batch) {
    if (!main_loop || !s.commands_complete || s.closing) return false;
    std::vector<std::string> commands = std::move(s.commands);
    s.setting = true;
    std::string result = run_batch(station, commands);
    if (!s.open || s.generation != generation) return false;
    s.setting = false;
    s.out += result;
    s.closing = true;
    return true;
  }
  while (s.open && s.generation == generation && !s.closing && !s.setting && !s.pending.empty() &&
         s.out.size() < kMaxOutput) {
    const Request& front = s.pending.front();
    if (reads_radio(front) && !texts_are_fresh(station)) {
      if (!main_loop) break;
      if (s.waiting_since_us == 0) s.waiting_since_us = now_us(station);
      if (now_us(station) - s.waiting_since_us < kMaxPollWaitUs) break;
    }
    const bool set = is_set(front);
    if (set) {
      // The display, the poll and the other clients take their turns
      // between two sets.
      if (!main_loop || set_done) break;
      set_done = true;
    }
    Request r = std::move(s.pending.front());
    s.pending.pop_front();
    uint64_t tag = 0;
    if (!s.tags.empty()) {
      tag = s.tags.front();
      s.tags.pop_front();
    }
    s.waiting_since_us = 0;
    // A set waits for the radio: meanwhile this client may go and its place
    // be taken by another, which must not get this answer.
    s.setting = set;
    if (s.protocol == Protocol::values) {
      Reply reply = evaluate(station, r);
      if (!s.open || s.generation != generation) break;
      s.setting = false;
      s.answers.push_back(Answer{tag, std::move(r), std::move(reply)});
      wrote = true;
      continue;
    }
    std::string reply;
    answer(station, r, reply);
    if (!s.open || s.generation != generation) break;
    s.setting = false;
    s.out += reply;
    wrote = true;
    if (is_quit(r)) {
      s.closing = true;
      s.pending.clear();
    }
  }
  return wrote;
}

}  // namespace

SessionId open_session(Station& station, Protocol protocol) {
  for (int i = 0; i < kMaxSessions; ++i) {
    Session& s = port(station).sessions[i];
    if (s.open) continue;
    unsigned generation = s.generation + 1;
    s = Session{};
    s.protocol = protocol;
    s.open = true;
    s.generation = generation;
    s.heard_us = now_us(station);
    return i;
  }
  return -1;
}

void submit(Station& station, SessionId id, Request request, uint64_t tag) {
  Session* s = session(station, id);
  if (s == nullptr || s->protocol != Protocol::values) return;
  s->heard_us = now_us(station);
  request.session = id;
  request.vfo_mode = s->vfo_mode;
  if (std::optional<bool> chosen = vfo_mode_chosen(request)) s->vfo_mode = *chosen;
  if (s->closing || s->pending.size() >= kMaxPending) {
    Reply refused;
    refused.status = kInvalid;
    s->answers.push_back(Answer{tag, std::move(request), std::move(refused)});
    notify(false);
    return;
  }
  s->pending.push_back(std::move(request));
  s->tags.push_back(tag);
  if (advance(station, id, false)) notify(false);
}

std::deque<Answer> take_answers(Station& station, SessionId id) {
  Session* s = session(station, id);
  if (s == nullptr) return {};
  return std::exchange(s->answers, {});
}

bool readings_fresh(Station& station) { return texts_are_fresh(station); }

SessionId longest_silent_session(Station& station) {
  const std::array<Session, kMaxSessions>& sessions = port(station).sessions;
  SessionId found = -1;
  for (int i = 0; i < kMaxSessions; ++i) {
    const Session& s = sessions[i];
    if (!s.open || s.protocol != Protocol::rig) continue;
    if (found < 0 || s.heard_us < sessions[found].heard_us) found = i;
  }
  return found;
}

void receive(Station& station, SessionId id, std::string_view bytes) {
  Session* s = session(station, id);
  if (s == nullptr || s->closing || s->protocol == Protocol::values) return;
  s->heard_us = now_us(station);
  for (char c : bytes) {
    if (c == '\n') {
      if (!s->partial.empty() && s->partial.back() == '\r') s->partial.pop_back();
      if (s->protocol == Protocol::batch) {
        if (s->partial.empty()) {
          s->commands_complete = true;
          return;
        }
        if (s->commands.size() == kMaxBatchCommands) {
          batch_refused(*s, "Too many commands");
          notify(false);
          return;
        }
        s->commands.push_back(s->partial);
      } else {
        if (is_http_line(s->partial)) {
          refuse_http(*s);
          notify(false);
          return;
        }
        const size_t before = s->pending.size();
        parse_line(s->partial, s->pending, s->vfo_mode);
        for (size_t i = before; i < s->pending.size(); ++i) s->pending[i].session = id;
      }
      s->partial.clear();
      continue;
    }
    if (s->partial.size() >= kMaxLine) {
      // An endless line: refused, and the client goes.
      s->pending.clear();
      s->partial.clear();
      if (s->protocol == Protocol::batch) {
        batch_refused(*s, "Command too long");
      } else {
        s->out += "RPRT " + std::to_string(kInvalid) + "\n";
        s->closing = true;
      }
      notify(false);
      return;
    }
    s->partial += c;
  }
  // What needs no set and no newer poll is answered at once, even while the
  // program waits inside a poll or a command.
  if (advance(station, id, false)) notify(false);
}

bool wants_input(Station& station, SessionId id) {
  Session* s = session(station, id);
  return s != nullptr && !s->closing && !s->input_ended && !s->commands_complete && s->pending.size() < kMaxPending;
}

void end_input(Station& station, SessionId id) {
  Session* s = session(station, id);
  if (s == nullptr) return;
  s->input_ended = true;
  s->partial.clear();
  // The client closed: a transmitter it keyed goes off now, not once its
  // last lines are served.
  release_transmit(station, id);
  // A batch run is run only once it is complete.
  if (s->protocol == Protocol::batch && !s->commands_complete) s->closing = true;
}

const std::string& output(Station& station, SessionId id) {
  static const std::string none;
  Session* s = session(station, id);
  return s != nullptr ? s->out : none;
}

void sent(Station& station, SessionId id, size_t count) {
  Session* s = session(station, id);
  if (s != nullptr) s->out.erase(0, count);
}

bool finished(Station& station, SessionId id) {
  Session* s = session(station, id);
  if (s == nullptr) return true;
  const bool answered = s->closing || (s->protocol != Protocol::batch && s->input_ended && s->pending.empty() &&
                                       !s->setting && s->answers.empty());
  return answered && s->out.empty();
}

void close_session(Station& station, SessionId id) {
  Session* s = session(station, id);
  if (s == nullptr) return;
  // A client that keyed the transmitter and went unkeys it.
  release_transmit(station, id);
  unsigned generation = s->generation;
  *s = Session{};
  s->generation = generation;
}

size_t waiting_requests(Station& station, SessionId id) {
  Session* s = session(station, id);
  return s != nullptr ? s->pending.size() : 0;
}

bool sets_waiting(Station& station) {
  for (const Session& s : port(station).sessions) {
    // A client that does not read is served no more (advance).
    if (!s.open || s.closing || s.setting || s.out.size() >= kMaxOutput) continue;
    if (s.protocol == Protocol::batch ? s.commands_complete : !s.pending.empty() && is_set(s.pending.front()))
      return true;
  }
  return false;
}

int open_sessions(Station& station) {
  int n = 0;
  for (const Session& s : port(station).sessions) n += s.open ? 1 : 0;
  return n;
}

int rig_clients(Station& station) {
  int n = 0;
  for (const Session& s : port(station).sessions) n += s.open && s.protocol == Protocol::rig ? 1 : 0;
  return n;
}

namespace {

void serve_sessions(Station& station, bool batch_runs) {
  ControlPort& p = port(station);
  int first = p.next_first;
  p.next_first = (p.next_first + 1) % kMaxSessions;
  for (int k = 0; k < kMaxSessions; ++k) {
    int id = (first + k) % kMaxSessions;
    const Session& s = p.sessions[id];
    if (s.open && (batch_runs || s.protocol != Protocol::batch)) advance(station, id, true);
  }
  notify(true);
}

// A client's get waits for the radio's news (after a VFO or channel set).
bool gets_await_poll(Station& station) {
  if (texts_are_fresh(station)) return false;
  for (const Session& s : port(station).sessions) {
    if (s.open && !s.setting && !s.pending.empty() && reads_radio(s.pending.front())) return true;
  }
  return false;
}

// Where no status poll runs between the passes, a get that waits for one
// has the radio read here, as the main screen's poll would read it.
void serve_without_poll(Station& station, bool batch_runs) {
  serve_sessions(station, batch_runs);
  if (!gets_await_poll(station)) return;
  poll_radio_status(station);
  serve_sessions(station, batch_runs);
}

// From the first serving on, this program takes over batch runs.
void start_serving(Station& station) {
  bool& served = port(station).served;
  if (served) return;
  served = true;
  serving_hook();
}

}  // namespace

void serve_control_port(Station& station) {
  start_serving(station);
  return_to_receive(station);
  serve_sessions(station, true);
}

void serve_control_port_in_window(Station& station) {
  start_serving(station);
  return_to_receive(station);
  serve_without_poll(station, true);
}

void serve_control_port_beside_program(Station& station) {
  if (!port(station).served) return;
  return_to_receive(station);
  serve_without_poll(station, false);
}

}  // namespace control
