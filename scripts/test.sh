#!/usr/bin/env bash
# Builds Tovril and runs every test (with --sanitize: under AddressSanitizer
# and UndefinedBehaviorSanitizer). A failing step is named, and the script
# ends with its status.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
dir=$(build_dir "$@")
step "building" scripts/build.sh "$@"
step "testing ($dir)" ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
