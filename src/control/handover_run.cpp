#include "control/handover_run.h"

#include "command/batch_end.h"
#include "command/interpreter.h"
#include "control/control_port.h"
#include "pc/machine.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/settings.h"

namespace control {

namespace {

// Standard output of a batch run taken over, for its own Tovril to print.
class Capture final : public pc::OutputSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  std::string text_;
};

// The bell of a batch run taken over rings where the run would have rung
// it: on its own output. The picture goes on as before.
class BellToCapture final : public pc::Display {
 public:
  BellToCapture(pc::Display* display, Capture& capture) : display_(display), capture_(capture) {}
  void present(const pc::Video& video) override {
    if (display_ != nullptr) display_->present(video);
  }
  void bell() override { capture_.write("\a"); }
  void suspend() override {
    if (display_ != nullptr) display_->suspend();
  }
  void resume() override {
    if (display_ != nullptr) display_->resume();
  }
  bool showing() const override { return display_ != nullptr && display_->showing(); }

 private:
  pc::Display* display_;
  Capture& capture_;
};

bool g_batch_failed = false;

}  // namespace

std::string run_batch(const std::vector<std::string>& commands) {
  // A run for this radio that names another model would switch the display
  // to it and send that family's frames to this radio.
  for (const std::string& c : commands) {
    const RadioModel* named = find_model_named(radio_named_by(c).c_str());
    const RadioModel* in_use = find_model_by_code(settings.radio_code);
    if (named != nullptr && in_use != nullptr && named->code != in_use->code) {
      // Nothing printed, status 1, and why on the run's standard error.
      return std::string(1, '\0') + "1\ntovril: the radio on this port is the " + in_use->name +
             " of the running Tovril: RADIO=" + named->name + " is not handed over\n";
    }
  }
  pc::Machine& machine = pc::machine();
  pc::Dos& dos = machine.dos();
  Capture capture;
  BellToCapture display(machine.display(), capture);
  struct Restore {
    pc::Machine& machine;
    pc::OutputSink* output;
    pc::Display* display;
    void (*on_error)();
    uint16_t lines;
    ~Restore() {
      handed_over_run = 0;
      machine.dos().set_output(output);
      machine.set_display(display);
      batch_error_hook = on_error;
      line_operation = lines;
    }
  } restore{machine, dos.output(), machine.display(), batch_error_hook.get(), line_operation};
  dos.set_output(&capture);
  handed_over_run = 1;
  machine.set_display(&display);
  g_batch_failed = false;
  batch_error_hook = [] { g_batch_failed = true; };
  // Reports as in batch operation, on the run's own output (not to the
  // operator of the plain lines either); the radio commands clear the flag
  // in any case.
  radio_state.interactive = 0;
  line_operation = 0;
  const uint16_t unknown_before = unknown_commands_printed;
  bool confirm = true;
  bool status = false;
  for (const std::string& c : commands) {
    if (c == kNoVerify) {
      confirm = false;
    } else if (c == kReportStatus) {
      status = true;
    } else {
      execute_command(c);
      if (g_batch_failed) break;
    }
  }
  // As a batch run ends on its own.
  if (!g_batch_failed) end_batch_run(status, confirm);
  bool failed = g_batch_failed || unknown_commands_printed != unknown_before;
  return capture.text_ + '\0' + (failed ? "1" : "0") + "\n";
}

}  // namespace control
