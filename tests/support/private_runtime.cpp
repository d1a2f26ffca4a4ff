// Every test process gets a runtime directory of its own, made before the
// first test runs and handed to every program it starts. A display keeps its
// hand-over socket there, named after the serial device it holds; tests run
// side by side reuse pseudo-terminal numbers, so with one directory for all
// of them a batch run could be handed to another test's display that still
// holds a socket for a terminal of the same number.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class PrivateRuntime {
 public:
  PrivateRuntime() {
    char name[] = "/tmp/tovril-test-runtime-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
      std::perror("tovril tests: mkdtemp");
      std::_Exit(2);
    }
    dir_ = name;
    ::setenv("XDG_RUNTIME_DIR", name, 1);
    owner_ = ::getpid();
  }
  ~PrivateRuntime() {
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

const PrivateRuntime runtime;

}  // namespace
