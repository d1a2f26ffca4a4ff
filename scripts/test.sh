#!/usr/bin/env bash
# Builds Tovril and runs every test (with --sanitize: under AddressSanitizer
# and UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(scripts/build.sh "$@" | tail -n 1)
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
