// Every test process gets a hand-over directory of its own
// (TOVRIL_HANDOFF_DIR), made before the first test runs and handed to every
// program it starts, so that a batch run of one test is never handed to a
// display that another test runs, and what one test leaves there is gone
// with its process. A test of the places the program finds by itself sets
// it empty for the programs it starts.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class PrivateHandoffDir {
 public:
  PrivateHandoffDir() {
    char name[] = "/tmp/tovril-test-handoff-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
      std::perror("tovril tests: mkdtemp");
      std::_Exit(2);
    }
    dir_ = name;
    ::setenv("TOVRIL_HANDOFF_DIR", name, 1);
    owner_ = ::getpid();
  }
  ~PrivateHandoffDir() {
    // Only the process that made it: a forked child that returns through
    // exit must not take it from the tests still running.
    if (::getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::string dir_;
  pid_t owner_ = 0;
};

const PrivateHandoffDir handoff_dir;

}  // namespace
