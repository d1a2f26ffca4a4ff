// Who hears a report, and what an error does to the run: the audience of
// the commands that run now. A run sets its own for its scope (an
// AudienceScope) and the outer one is back when it ends; the reports of
// the command layer and the radio layer ask it where they go.
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"

class Station;

enum class Audience : uint8_t {
  // The command line of interactive operation, before its front end opens
  // (and a program that set none): the operator, on the screen that front
  // end is about to take.
  start_up,
  // A batch run on its own: its lines on standard output; an error ends
  // the program with status 1, an unknown command makes it end with 1.
  batch,
  // The operating display, shown on a terminal or headless (the service):
  // the operator, on the status row, whatever command the report comes
  // from (a typing error in a dialog is said, and the display goes on).
  main_screen,
  // The plain-line front end: the operator, as lines.
  plain_lines,
  // A batch run another Tovril handed over (HandedOverRun): its lines and
  // its bell on the run's own output; an error ends that run with status
  // 1, not the program running it.
  handed_over,
  // A macro file run from the display or the plain lines (F6, `run`, the
  // schedule): its reports go to the operator of the front end it runs
  // in, and an error stops the macro, not the program.
  macro,
  // The radio read back at the end of a run (--status): a frame that does
  // not reach the radio is the read's own silence to tell, as "No reply
  // from radio"; every other report goes to the run it is read for.
  reading_back,
};

class AudienceScope {
 public:
  AudienceScope(Station& station, Audience audience);
  ~AudienceScope();
  AudienceScope(const AudienceScope&) = delete;
  AudienceScope& operator=(const AudienceScope&) = delete;

  Audience audience() const { return audience_; }
  // Whether something reported within the scope makes its run end with
  // status 1: an error, or a command skipped as unknown.
  bool failed() const { return failed_; }
  // Whether an error ended the run (a macro, a handed-over run): its
  // commands go no further.
  bool ended() const { return ended_; }

 private:
  friend class AudienceChain;
  Station& station_;
  Audience audience_;
  AudienceScope* outer_;
  bool failed_ = false;
  bool ended_ = false;
};

// A batch run handed over, for its scope: standard output and the bell go
// to the run's own output, which its Tovril prints; the picture goes on
// where it was.
class HandedOverRun final : public AudienceScope {
 public:
  explicit HandedOverRun(Station& station);
  ~HandedOverRun();

  // What the run printed, its bells among it.
  const std::string& output() const { return capture_.text; }

 private:
  struct Capture final : pc::OutputSink {
    void write(std::string_view text) override { this->text.append(text); }
    std::string text;
  };
  class BellToCapture final : public pc::Display {
   public:
    BellToCapture(pc::Display* display, Capture& capture) : display_(display), capture_(capture) {}
    void present(const pc::Video& video) override;
    void bell() override { capture_.write("\a"); }
    void suspend() override;
    void resume() override;
    bool showing() const override;

   private:
    pc::Display* display_;
    Capture& capture_;
  };
  pc::Machine& machine_;
  Capture capture_;
  pc::OutputSink* output_;
  pc::Display* display_;
  BellToCapture bell_;
};

// The audience of the commands that run now.
Audience current_audience(Station& station);
// Whether a scope for `audience` is open, the current one or one it is in.
bool audience_open(Station& station, Audience audience);

// Whether the operator of a front end reads the reports (the error and
// unknown-command sinks set at start-up); else they are lines on standard
// output.
bool operator_reads_reports(Station& station);
// Whether a frame that did not reach the radio is reported: a batch run
// must not end with success for it; where an operator watches, a silent
// radio shows as blank texts.
bool send_fault_reported(Station& station);

// After an error's report: the run it belongs to has failed and ends.
// Returns whether that ends the program (a batch run's, with status 1);
// a macro or a handed-over run ends alone, and the program goes on.
bool error_ends_program(Station& station);
// After an unknown command's line on standard output: its run goes on, and
// ends with status 1.
void note_command_skipped(Station& station);
