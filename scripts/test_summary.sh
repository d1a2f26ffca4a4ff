#!/usr/bin/env bash
# The summary of a ctest run, read from standard input as it comes: one
# line per test group once every test of the group has its result (ctest -j
# finishes them in any order), then the counts and the names of the tests
# that failed. $1 is a file holding ctest's list of the tests (ctest -N),
# which gives each group's count.
set -uo pipefail
# mawk reads a pipe a block at a time unless told to take it line by line.
# Its version is read whole: a reader that stops at the first line would
# end awk by SIGPIPE now and then, and pipefail would take that for "no
# mawk".
awk=(awk)
version=$(awk -W version 2>&1 </dev/null || true)
if [[ $version == mawk* ]]; then awk=(awk -W interactive); fi
"${awk[@]}" -v listing="$1" '
  # A line naming a test: "  Test  #311: Suite.Case/Param" in the list,
  # "  12/1428 Test  #311: Suite.Case/Param ....   Passed    0.02 sec" as
  # a result. Its group is the test suite: the name without the prefix of
  # an instantiation ("Binary/"), the case and a parameter.
  function parse(line) {
    name = line
    sub(/^.* Test +#[0-9]+: /, "", name)
    sub(/ .*$/, "", name)
    group = name
    if (group ~ /\//) sub(/^[^\/.]*\//, "", group)
    sub(/[.\/].*$/, "", group)
  }
  function show(g,   bad) {
    bad = total[g] - passed[g]
    printf "%-34s %4d %s%s  %6.2f s\n", g, total[g], total[g] == 1 ? "test " : "tests",
           bad ? sprintf(", %d FAILED", bad) : "", time[g]
    fflush()
    shown[g] = 1
  }
  BEGIN {
    while ((getline line < listing) > 0) {
      if (line ~ / Test +#[0-9]+: /) {
        parse(line)
        expected[group]++
      }
    }
    close(listing)
  }
  / Test +#[0-9]+: / {
    parse($0)
    if (!(group in total)) order[++groups] = group
    total[group]++
    if ($0 ~ / Passed /) passed[group]++
    else if ($0 ~ /Skipped/) { passed[group]++; skipped++ }
    else failed_names[++failures] = name
    seconds = $0
    sub(/ sec *$/, "", seconds)
    sub(/^.* /, "", seconds)
    time[group] += seconds
    if (total[group] == expected[group]) show(group)
  }
  END {
    # The groups of a run cut short, or that the list did not have.
    for (i = 1; i <= groups; i++) if (!(order[i] in shown)) show(order[i])
    count = 0
    for (g in total) count += total[g]
    printf "%d tests in %d groups: %d passed, %d skipped, %d failed\n", count, groups, count - failures - skipped,
           skipped, failures
    for (i = 1; i <= failures; i++) print "FAILED: " failed_names[i]
  }'
