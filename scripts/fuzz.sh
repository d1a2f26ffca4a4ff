#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# each for a bounded time, all at once. Fails on any crash, sanitizer report,
# endless wait (a station-time limit) or input that runs longer than 10 s.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   (default 60 s, every target)
#
# Each target grows its corpus in build-fuzz/corpus/NAME from the seeds in
# fuzz/corpus/NAME; a finding is saved as build-fuzz/findings/NAME-*.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --fuzz
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(commands settings replies keys control flrig web cat)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTOVRIL_FUZZ=ON -DTOVRIL_TESTS=OFF \
  -DTOVRIL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(( $(nproc) > 6 ? 6 : $(nproc) ))" >/dev/null

mkdir -p build-fuzz/findings
pids=()
for name in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  build-fuzz/fuzz/fuzz_"$name" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$name"- >build-fuzz/fuzz_"$name".log 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/fuzz_"$name".log | grep -o '[0-9]*$' || echo "?")
    echo "fuzz_$name: no finding in ${seconds} s, $runs executions"
  else
    echo "fuzz_$name: FINDING (see build-fuzz/fuzz_$name.log and build-fuzz/findings/)" >&2
    tail -n 30 build-fuzz/fuzz_"$name".log >&2
    status=1
  fi
done
exit $status
