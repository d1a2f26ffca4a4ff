#include "state/audience.h"

#include "state/state_reset.h"

namespace {

// The innermost scope open; nullptr: none, and the audience is that of a
// program that set none.
AudienceScope* g_current = nullptr;
constexpr Audience kNoneSet = Audience::start_up;

state::StateReset registered([] { g_current = nullptr; });

}  // namespace

// The open scopes, innermost first.
class AudienceChain {
 public:
  static void push(AudienceScope& scope) {
    scope.outer_ = g_current;
    g_current = &scope;
  }
  static void pop(AudienceScope& scope) { g_current = scope.outer_; }

  static Audience of(const AudienceScope* scope) { return scope != nullptr ? scope->audience_ : kNoneSet; }

  // The scope whose run a report belongs to: a read-back is for the run
  // it reads the radio for. nullptr: none set.
  static AudienceScope* run() {
    AudienceScope* s = g_current;
    while (s != nullptr && s->audience_ == Audience::reading_back) s = s->outer_;
    return s;
  }

  // The scope whose audience hears the report: a macro's is the front
  // end's it runs in.
  static AudienceScope* hearer() {
    AudienceScope* s = run();
    while (s != nullptr && s->audience_ == Audience::macro) s = s->outer_;
    return s;
  }

  static bool open(Audience audience) {
    for (const AudienceScope* s = g_current; s != nullptr; s = s->outer_) {
      if (s->audience_ == audience) return true;
    }
    return false;
  }

  static void mark(bool ends) {
    AudienceScope* s = run();
    if (s == nullptr) return;
    s->failed_ = true;
    s->ended_ = s->ended_ || ends;
  }
};

AudienceScope::AudienceScope(Audience audience) : audience_(audience), outer_(nullptr) { AudienceChain::push(*this); }

AudienceScope::~AudienceScope() { AudienceChain::pop(*this); }

HandedOverRun::HandedOverRun()
    : AudienceScope(Audience::handed_over),
      output_(pc::machine().dos().output()),
      display_(pc::machine().display()),
      bell_(display_, capture_) {
  pc::machine().dos().set_output(&capture_);
  pc::machine().set_display(&bell_);
}

HandedOverRun::~HandedOverRun() {
  pc::machine().dos().set_output(output_);
  pc::machine().set_display(display_);
}

void HandedOverRun::BellToCapture::present(const pc::Video& video) {
  if (display_ != nullptr) display_->present(video);
}

void HandedOverRun::BellToCapture::suspend() {
  if (display_ != nullptr) display_->suspend();
}

void HandedOverRun::BellToCapture::resume() {
  if (display_ != nullptr) display_->resume();
}

bool HandedOverRun::BellToCapture::showing() const { return display_ != nullptr && display_->showing(); }

Audience current_audience() { return AudienceChain::of(g_current); }

bool audience_open(Audience audience) { return AudienceChain::open(audience); }

bool operator_reads_reports() {
  switch (AudienceChain::of(AudienceChain::hearer())) {
    case Audience::start_up:
    case Audience::main_screen:
    case Audience::plain_lines: return true;
    default: return false;
  }
}

bool send_fault_reported() {
  if (current_audience() == Audience::reading_back) return false;
  switch (AudienceChain::of(AudienceChain::hearer())) {
    case Audience::batch: return true;
    // Handed to the display, the run's frames go unreported as the
    // display's own do: its confirmation at the end tells the run.
    case Audience::handed_over: return !audience_open(Audience::main_screen);
    default: return false;
  }
}

bool error_ends_program() {
  AudienceChain::mark(true);
  return AudienceChain::of(AudienceChain::hearer()) == Audience::batch;
}

void note_command_skipped() { AudienceChain::mark(false); }
