#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize),
# with CMake's and the compiler's output shown as they come. With
# --program, only the program itself (no tests, no benchmarks). A failing
# step is named, and the script ends with its status.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
dir=$(build_dir "$@")
flags=()
if [ "$dir" = build-sanitize ]; then
  flags=(-DTOVRIL_SANITIZE=ON -DTOVRIL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
targets=()
for arg in "$@"; do
  [ "$arg" = "--program" ] && targets=(--target tovril)
done
step "installing the build's packages" scripts/deps.sh
# Once configured, the build itself re-runs CMake when a CMakeLists.txt
# changes.
if [ ! -f "$dir/build.ninja" ]; then
  step "configuring ($dir)" cmake -S . -B "$dir" -G Ninja "${flags[@]}"
fi
step "building ($dir)" cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
