// The host's front ends that act after every pass of the main loop (and
// wherever a session may have new output): they send what their sessions
// have, and push what changed to their clients. The main loop knows them
// only through the program's flush_clients hook, which calls them all.
#pragma once

namespace host {

class PassWatcher {
 public:
  virtual ~PassWatcher() = default;
  // `between_passes`: from the main loop after a pass, not from inside a
  // wait for the radio.
  virtual void after_pass(bool between_passes) = 0;
};

// A watcher is called from its start to its stop, in the order started.
void start_watching_passes(PassWatcher* watcher);
void stop_watching_passes(PassWatcher* watcher);
// Calls every watcher: the flush_clients hook.
void after_pass(bool between_passes);

}  // namespace host
