#include "host/network/pass_watch.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

std::vector<PassWatcher*>& watchers() {
  static std::vector<PassWatcher*> list;
  return list;
}

}  // namespace

void start_watching_passes(PassWatcher* watcher) { watchers().push_back(watcher); }

void stop_watching_passes(PassWatcher* watcher) {
  std::vector<PassWatcher*>& list = watchers();
  list.erase(std::remove(list.begin(), list.end(), watcher), list.end());
}

void after_pass(bool between_passes) {
  // A watcher may stop (its last client gone) while it is called.
  const std::vector<PassWatcher*> now = watchers();
  for (PassWatcher* w : now) {
    const std::vector<PassWatcher*>& list = watchers();
    if (std::find(list.begin(), list.end(), w) != list.end()) w->after_pass(between_passes);
  }
}

}  // namespace host
