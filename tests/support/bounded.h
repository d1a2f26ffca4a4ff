// Runs a piece of a test in a child process with a wall-clock bound, so that
// a program that hangs or spins fails the test instead of stopping the run.
#pragma once
#include <functional>
#include <optional>

namespace testing_support {

// `body`'s result as the child's exit status (128 + n when signal n ended
// it), or nullopt when it was still running after `timeout_ms` and was
// killed.
std::optional<int> run_bounded(const std::function<int()>& body, int timeout_ms);

}  // namespace testing_support
