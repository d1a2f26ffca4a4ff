#include "state/audience.h"

#include "state/station.h"

namespace {
// The audience of a station that set none.
constexpr Audience kNoneSet = Audience::start_up;
}  // namespace

// The station's open scopes, innermost first.
class AudienceChain {
 public:
  void push(AudienceScope& scope) {
    scope.outer_ = current_;
    current_ = &scope;
  }
  void pop(AudienceScope& scope) { current_ = scope.outer_; }

  const AudienceScope* current() const { return current_; }
  static Audience of(const AudienceScope* scope) { return scope != nullptr ? scope->audience_ : kNoneSet; }

  // The scope whose run a report belongs to: a read-back is for the run
  // it reads the radio for. nullptr: none set.
  AudienceScope* run() const {
    AudienceScope* s = current_;
    while (s != nullptr && s->audience_ == Audience::reading_back) s = s->outer_;
    return s;
  }

  // The scope whose audience hears the report: a macro's is the front
  // end's it runs in.
  AudienceScope* hearer() const {
    AudienceScope* s = run();
    while (s != nullptr && s->audience_ == Audience::macro) s = s->outer_;
    return s;
  }

  bool open(Audience audience) const {
    for (const AudienceScope* s = current_; s != nullptr; s = s->outer_) {
      if (s->audience_ == audience) return true;
    }
    return false;
  }

  void mark(bool ends) {
    AudienceScope* s = run();
    if (s == nullptr) return;
    s->failed_ = true;
    s->ended_ = s->ended_ || ends;
  }

 private:
  // The innermost scope open; nullptr: none.
  AudienceScope* current_ = nullptr;
};

namespace {
AudienceChain& chain(Station& station) { return station.part<AudienceChain>(); }
}  // namespace

AudienceScope::AudienceScope(Station& station, Audience audience)
    : station_(station), audience_(audience), outer_(nullptr) {
  chain(station_).push(*this);
}

AudienceScope::~AudienceScope() { chain(station_).pop(*this); }

HandedOverRun::HandedOverRun(Station& station)
    : AudienceScope(station, Audience::handed_over),
      machine_(station.machine()),
      output_(machine_.dos().output()),
      display_(machine_.display()),
      bell_(display_, capture_) {
  machine_.dos().set_output(&capture_);
  machine_.set_display(&bell_);
}

HandedOverRun::~HandedOverRun() {
  machine_.dos().set_output(output_);
  machine_.set_display(display_);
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

Audience current_audience(Station& station) { return AudienceChain::of(chain(station).current()); }

bool audience_open(Station& station, Audience audience) { return chain(station).open(audience); }

bool operator_reads_reports(Station& station) {
  switch (AudienceChain::of(chain(station).hearer())) {
    case Audience::start_up:
    case Audience::main_screen:
    case Audience::plain_lines: return true;
    default: return false;
  }
}

bool send_fault_reported(Station& station) {
  if (current_audience(station) == Audience::reading_back) return false;
  switch (AudienceChain::of(chain(station).hearer())) {
    case Audience::batch: return true;
    // Handed to the display, the run's frames go unreported as the
    // display's own do: its confirmation at the end tells the run.
    case Audience::handed_over: return !audience_open(station, Audience::main_screen);
    default: return false;
  }
}

bool error_ends_program(Station& station) {
  AudienceChain& c = chain(station);
  c.mark(true);
  return AudienceChain::of(c.hearer()) == Audience::batch;
}

void note_command_skipped(Station& station) { chain(station).mark(false); }
