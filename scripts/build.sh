#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize),
# with CMake's and the compiler's output shown as they come. With
# --program, only the program itself (no tests, no benchmarks), and only
# the packages the program needs: a build folder made so is configured
# without the tests, and the next build without --program turns them on.
# A failing step is named, and the script ends with its status.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
dir=$(build_dir "$@")
flags=()
if [ "$dir" = build-sanitize ]; then
  flags=(-DTOVRIL_SANITIZE=ON -DTOVRIL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
program=false
reconfigure=false
for arg in "$@"; do
  [ "$arg" = "--program" ] && program=true
done
targets=()
if $program; then
  targets=(--target tovril)
  step "installing the program's packages" scripts/deps.sh
  [ -f "$dir/build.ninja" ] || flags+=(-DTOVRIL_TESTS=OFF -DTOVRIL_BENCH=OFF)
else
  step "installing the build's packages" scripts/deps.sh --tests
  # A folder configured for the program alone gets its tests back.
  if [ -f "$dir/CMakeCache.txt" ] && grep -q '^TOVRIL_TESTS:BOOL=OFF' "$dir/CMakeCache.txt"; then
    flags+=(-DTOVRIL_TESTS=ON)
    [ "$dir" = build-sanitize ] || flags+=(-DTOVRIL_BENCH=ON)
    reconfigure=true
  fi
fi
# Once configured, the build itself re-runs CMake when a CMakeLists.txt
# changes.
if [ ! -f "$dir/build.ninja" ] || $reconfigure; then
  step "configuring ($dir)" cmake -S . -B "$dir" -G Ninja "${flags[@]}"
fi
step "building ($dir)" cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
