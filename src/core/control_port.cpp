#include "core/control_port.h"

#include <array>
#include <deque>

#include "core/rig_protocol.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "state/state_reset.h"

namespace control {

void (*output_hook)() = nullptr;

namespace {

// Requests waiting in one session before its client is read no more.
constexpr size_t kMaxPending = 64;
// Output waiting in one session before its requests are served no more: a
// client that does not read holds back only itself.
constexpr size_t kMaxOutput = 16 * 1024;
// A get waits for the next status poll at most this long (a radio whose
// poll asks nothing, an FT-990 between its seconds) and is then answered
// from what there is.
constexpr uint64_t kMaxPollWaitUs = 5'000'000;

struct Session {
  bool open = false;
  unsigned generation = 0;  // changes when the place is taken anew
  std::string partial;      // the line being received
  std::deque<Request> pending;
  std::string out;
  bool closing = false;     // ends once `out` is sent
  uint64_t waiting_since_us = 0;
};

std::array<Session, kMaxSessions> g_sessions;
int g_next_first = 0;  // the session served first on the next pass
// The count of asking polls when the last set ran: a get reads the texts
// only from a poll that asked after it.
uint32_t g_polls_at_last_set = 0;
bool g_any_set = false;

void reset_control_port() {
  for (Session& s : g_sessions) s = Session{};
  g_next_first = 0;
  g_polls_at_last_set = 0;
  g_any_set = false;
  output_hook = nullptr;
}
state::StateReset registered(&reset_control_port);

Session* session(SessionId id) {
  if (id < 0 || id >= kMaxSessions || !g_sessions[id].open) return nullptr;
  return &g_sessions[id];
}

void notify() {
  if (output_hook != nullptr) output_hook();
}

bool poll_is_fresh() { return !g_any_set || status_polls_asked() != g_polls_at_last_set; }

uint64_t now_us() { return pc::machine().now_us(); }

// Serves one session's requests in order, as far as they can be answered on
// this pass. Returns whether it wrote anything.
bool serve_session(SessionId id) {
  Session& s = g_sessions[id];
  const unsigned generation = s.generation;
  bool wrote = false;
  bool set_done = false;
  while (s.open && s.generation == generation && !s.closing && !s.pending.empty() && s.out.size() < kMaxOutput) {
    const Request& front = s.pending.front();
    if (reads_radio(front) && !poll_is_fresh()) {
      if (s.waiting_since_us == 0) s.waiting_since_us = now_us();
      if (now_us() - s.waiting_since_us < kMaxPollWaitUs) break;
    }
    if (is_set(front)) {
      // One set per session and pass: the display, the poll and the other
      // clients take their turns in between.
      if (set_done) break;
      set_done = true;
    }
    Request r = std::move(s.pending.front());
    s.pending.pop_front();
    s.waiting_since_us = 0;
    std::string reply;
    // A set waits for the radio: meanwhile this client may go and its place
    // be taken by another, which must not get this answer.
    answer(r, reply);
    if (is_set(r)) {
      g_any_set = true;
      g_polls_at_last_set = status_polls_asked();
    }
    if (!s.open || s.generation != generation) break;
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

SessionId open_session() {
  for (int i = 0; i < kMaxSessions; ++i) {
    Session& s = g_sessions[i];
    if (s.open) continue;
    unsigned generation = s.generation + 1;
    s = Session{};
    s.open = true;
    s.generation = generation;
    return i;
  }
  return -1;
}

void receive(SessionId id, std::string_view bytes) {
  Session* s = session(id);
  if (s == nullptr || s->closing) return;
  for (char c : bytes) {
    if (c == '\n') {
      if (!s->partial.empty() && s->partial.back() == '\r') s->partial.pop_back();
      parse_line(s->partial, s->pending);
      s->partial.clear();
      continue;
    }
    if (s->partial.size() >= kMaxLine) {
      // An endless line: refused, and the client goes.
      s->pending.clear();
      s->partial.clear();
      s->out += "RPRT " + std::to_string(kInvalid) + "\n";
      s->closing = true;
      notify();
      return;
    }
    s->partial += c;
  }
}

bool wants_input(SessionId id) {
  Session* s = session(id);
  return s != nullptr && !s->closing && s->pending.size() < kMaxPending;
}

const std::string& output(SessionId id) {
  static const std::string none;
  Session* s = session(id);
  return s != nullptr ? s->out : none;
}

void sent(SessionId id, size_t count) {
  Session* s = session(id);
  if (s != nullptr) s->out.erase(0, count);
}

bool finished(SessionId id) {
  Session* s = session(id);
  return s == nullptr || (s->closing && s->out.empty());
}

void close_session(SessionId id) {
  Session* s = session(id);
  if (s == nullptr) return;
  unsigned generation = s->generation;
  *s = Session{};
  s->generation = generation;
}

size_t waiting_requests(SessionId id) {
  Session* s = session(id);
  return s != nullptr ? s->pending.size() : 0;
}

int open_sessions() {
  int n = 0;
  for (const Session& s : g_sessions) n += s.open ? 1 : 0;
  return n;
}

void serve_control_port() {
  bool wrote = false;
  int first = g_next_first;
  g_next_first = (g_next_first + 1) % kMaxSessions;
  for (int k = 0; k < kMaxSessions; ++k) {
    int id = (first + k) % kMaxSessions;
    if (g_sessions[id].open && serve_session(id)) wrote = true;
  }
  if (wrote) notify();
}

}  // namespace control
