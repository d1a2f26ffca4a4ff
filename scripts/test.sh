#!/usr/bin/env bash
# Builds Tovril with its tests and benchmarks and runs every test (with
# --sanitize: under AddressSanitizer and UndefinedBehaviorSanitizer). Prints
# one line per test group and a summary; ctest's whole output, with the
# output of every test that failed, goes to DIR/test.log. A failing step
# is named, and the script ends with its status.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
dir=$(build_dir "$@")
step "building" scripts/build.sh "$@"
log=$dir/test.log
echo "test.sh: running the tests in $dir (full log: $log)"
status=0
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" >"$log" 2>&1 || status=$?

# ctest's result lines: "  12/1428 Test  #311: Suite.Case/Param ....   Passed    0.02 sec".
# The group is the test suite: the name without an instantiation's prefix
# ("Binary/"), the case and a parameter. Groups in alphabetical order.
awk '
  / Test +#[0-9]+: / {
    name = $0
    sub(/^.* Test +#[0-9]+: /, "", name)
    sub(/ .*$/, "", name)
    group = name
    if (group ~ /\//) sub(/^[^\/.]*\//, "", group)
    sub(/[.\/].*$/, "", group)
    if (!(group in total)) order[++groups] = group
    total[group]++
    if ($0 ~ / Passed /) passed[group]++
    else if ($0 ~ /Skipped/) { passed[group]++; skipped++ }
    else failed_names[++failures] = name
    seconds = $0
    sub(/ sec *$/, "", seconds)
    sub(/^.* /, "", seconds)
    time[group] += seconds
  }
  END {
    for (i = 1; i <= groups; i++) {
      g = order[i]
      bad = total[g] - passed[g]
      printf "%-34s %4d %s%s  %6.2f s\n", g, total[g], total[g] == 1 ? "test " : "tests",
             bad ? sprintf(", %d FAILED", bad) : "", time[g] | "sort"
    }
    close("sort")
    count = 0
    for (g in total) count += total[g]
    printf "%d tests in %d groups: %d passed, %d skipped, %d failed\n", count, groups, count - failures - skipped,
           skipped, failures
    for (i = 1; i <= failures; i++) print "FAILED: " failed_names[i]
  }' "$log"
if [ "$status" -ne 0 ]; then
  # What ctest says beyond the result lines (a test that could not start,
  # tests not found) and where each failing test's output is.
  grep -E '^(Errors while running CTest|No tests were found|CMake Error)' "$log" >&2 || true
  echo "test.sh: testing ($dir) failed (exit status $status); each failing test's output is in $log" >&2
  exit "$status"
fi
