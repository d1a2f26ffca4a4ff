#!/usr/bin/env bash
# Builds the program (not the tests and benchmarks: scripts/test.sh builds
# those) and runs it in the current directory with the given
# arguments. The build's output goes to standard error, so that a batch
# run's standard output stays the program's own. With TOVRIL_COM1 unset,
# COM1 is a simulated radio of the model the settings name, so that the
# display comes alive at once; point TOVRIL_COM1 at a serial device to talk
# to a real radio.
set -uo pipefail
here=$(pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/steps.sh"
step "building" "$root/scripts/build.sh" --program >&2
if [ -z "${TOVRIL_COM1:-}" ]; then
  export TOVRIL_COM1=sim
  echo "run.sh: COM1 is a simulated radio; TOVRIL_COM1=/dev/ttyUSB0 for a real one" >&2
fi
cd "$here"
exec "$root/build/tovril" "$@"
