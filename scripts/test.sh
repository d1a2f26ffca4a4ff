#!/usr/bin/env bash
# Builds Tovril with its tests and benchmarks and runs every test (with
# --sanitize: under AddressSanitizer and UndefinedBehaviorSanitizer). Prints
# one line per test group as the group ends, then a summary; ctest's whole
# output, with the output of every test that failed, goes to DIR/test.log.
# A failing step is named, and the script ends with its status.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
dir=$(build_dir "$@")
step "building" scripts/build.sh "$@"
log=$dir/test.log
echo "test.sh: running the tests in $dir (full log: $log)"
# ctest's lines go to the log as they come, and through the summary: a
# group's line shows once every test of the group has its result, counted
# against ctest's list of the tests, taken first.
tests=$(ctest --test-dir "$dir" -N 2>&1)
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" 2>&1 | tee "$log" |
  scripts/test_summary.sh <(printf '%s\n' "$tests")
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  # What ctest says beyond the result lines (a test that could not start,
  # tests not found) and where each failing test's output is.
  grep -E '^(Errors while running CTest|No tests were found|CMake Error)' "$log" >&2 || true
  echo "test.sh: testing ($dir) failed (exit status $status); each failing test's output is in $log" >&2
  exit "$status"
fi
